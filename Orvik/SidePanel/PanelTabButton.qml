pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.SidePanel

// One tab of the side panel's strip: its title over a 2-point bar that marks the tab shown. It can be
// dragged onto another tab to reorder the strip, and its menu makes it the tab shown at launch.
Item {
    id: button
    required property SidePanelView panel
    required property var tab  // {id, title, selected, isDefault, menuText}

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 6 + 2
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTab
    Accessible.name: tab?.title ?? ""
    Accessible.checked: tab?.selected ?? false

    Text {
        id: label
        anchors.horizontalCenter: parent.horizontalCenter
        text: button.tab?.title ?? ""
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        font.weight: button.tab?.selected ? Font.DemiBold : Font.Normal
        color: button.tab?.selected ? Theme.text : Theme.secondaryText
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 2
        color: button.tab?.selected ? Theme.text : "transparent"
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 4
        color: "transparent"
        border.color: button.activeFocus ? Theme.accent : "transparent"
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: button.panel.selectTab(button.tab.id)
    }
    Keys.onSpacePressed: button.panel.selectTab(button.tab.id)
    Keys.onReturnPressed: button.panel.selectTab(button.tab.id)

    // What is dragged: a copy of the title that follows the pointer and carries the tab's payload.
    Text {
        id: ghost
        readonly property string tabPayload: button.tab ? (button.panel?.dragPayload(button.tab.id) ?? "") : ""
        visible: drag.active
        text: button.tab?.title ?? ""
        textFormat: Text.PlainText
        font: label.font
        color: Theme.text
        opacity: 0.8
        z: 10
        Drag.active: drag.active
        Drag.source: ghost
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
    }
    DragHandler {
        id: drag
        objectName: "tabDrag"
        target: ghost
        onActiveChanged: {
            if (!active) {
                ghost.Drag.drop()
                ghost.x = 0
                ghost.y = 0
            }
        }
    }
    DropArea {
        anchors.fill: parent
        onDropped: drop => {
            const payload = drop.source && drop.source.tabPayload !== undefined ? drop.source.tabPayload : ""
            if (button.panel.dropOnTab(payload, button.tab.id))
                drop.acceptProposedAction()
            else
                drop.accepted = false
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (menu.make() as Menu).popup()
    }
    // Made the first time it opens.
    MadeOnDemand {
        id: menu
        host: button
        Menu {
            objectName: "tabMenu"
            PlainMenuItem {
                objectName: "tabMenuItem"
                text: button.tab.menuText
                enabled: !button.tab.isDefault
                onTriggered: button.panel.makeDefault(button.tab.id)
            }
        }
    }
}
