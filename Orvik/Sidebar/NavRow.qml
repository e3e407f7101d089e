pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Sidebar

// One place row of the sidebar: icon, title, the chevron of an unfoldable place and the menu key as a
// hint. A click, Return or Space opens the place; Up and Down move the keyboard focus among the places;
// the context menu hides it; dragging it onto another place moves it there.
FocusScope {
    id: row
    required property SidebarRows rows
    required property string tab
    required property string title
    required property string icon
    required property string hint
    required property bool active
    required property bool expandable
    required property bool expanded

    readonly property bool focused: rows?.focusedTab === tab && activeFocus

    objectName: "tab-" + tab
    TourAnchor.name: "tab-" + tab
    implicitHeight: content.implicitHeight + 14
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selected: active

    // The docked and floating sidebars are asked alike: only the one that shows takes the keys. A hidden one
    // holds no focused place, so that the next ask reaches it afresh.
    function takeFocusIfAsked() {
        if (!rows || rows.focusedTab !== tab || activeFocus) return
        if (row.visible) forceActiveFocus()
        else rows.focusedTab = ""
    }
    Component.onCompleted: takeFocusIfAsked()
    Connections {
        target: row.rows
        function onFocusedTabChanged() { row.takeFocusIfAsked() }
    }
    onActiveFocusChanged: {
        if (!rows) return
        if (activeFocus) rows.focusedTab = tab
        else if (rows.focusedTab === tab) rows.focusedTab = ""
    }

    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            rows.openPlace(tab)
            break
        case Qt.Key_Down:
            rows.moveFocus(tab, 1)
            break
        case Qt.Key_Up:
            rows.moveFocus(tab, -1)
            break
        default:
            return
        }
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: row.active ? Theme.selection : "transparent"
        border.color: row.focused ? Theme.accent : "transparent"
        border.width: 1.5
    }

    MouseArea {
        id: area
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        drag.target: proxy
        drag.threshold: 6
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) {
                row.openMenu()
                return
            }
            row.forceActiveFocus()
            row.rows.openPlace(row.tab)
        }
        onReleased: {
            if (proxy.Drag.active) proxy.Drag.drop()
            proxy.x = 0
            proxy.y = 0
        }
    }

    Row {
        id: content
        x: 10
        width: parent.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Icon {
            name: row.icon
            size: 16
            width: 18
            color: Theme.text
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: row.title
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            elide: Text.ElideRight
            width: content.width - 28 - (chevron.visible ? chevron.width + 10 : 0) - hintText.width - 10
            anchors.verticalCenter: parent.verticalCenter
        }
        // Only a place that unfolds has a chevron, made with the row: most rows never need one.
        Item {
            id: chevron
            visible: row.expandable
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            MadeOnDemand {
                host: chevron
                wanted: row.expandable
                ToolButton {
                    objectName: "chevron-" + row.tab
                    anchors.fill: parent
                    padding: 0
                    focusPolicy: Qt.NoFocus
                    Accessible.name: ToolTip.text
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: row.expanded ? SidebarWords.foldUp : SidebarWords.showInside
                    contentItem: Icon {
                        name: row.expanded ? "chevron.down" : "chevron.right"
                        size: 16
                        color: Theme.secondaryText
                    }
                    background: Item {}
                    onClicked: row.rows.toggleExpanded(row.tab)
                }
            }
        }
        Text {
            id: hintText
            text: row.hint
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // What travels with a drag: the place as a sidebar TabDrag, under the row as its picture.
    Rectangle {
        id: proxy
        readonly property string payload: row.rows?.dragPayload(row.tab) ?? ""
        width: row.width
        height: row.height
        radius: 8
        visible: Drag.active
        opacity: 0.85
        color: Theme.card
        border.color: Theme.hairline
        Drag.active: area.drag.active
        Drag.keys: ["orvik/tab-drag"]
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
        Text {
            x: 38
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
        }
    }

    DropArea {
        anchors.fill: parent
        keys: ["orvik/tab-drag"]
        onDropped: (drop) => {
            const payload = drop.source && drop.source.payload !== undefined ? drop.source.payload : ""
            if (row.rows.dropOnPlace(payload, row.tab)) drop.accept()
        }
    }

    // The context menu is made the first time it opens: most rows are never right-clicked, and every
    // row's menu made with the window would hold up its first frame.
    function openMenu() { (menu.make() as Menu).popup() }
    MadeOnDemand {
        id: menu
        host: row
        Menu {
            PlainMenuItem {
                objectName: "hidePlace"
                text: row.rows.hideCommand(row.tab)
                onTriggered: row.rows.hidePlace(row.tab)
            }
            MenuItem {
                enabled: false
                text: SidebarWords.moveOrBringBack
            }
        }
    }
}
