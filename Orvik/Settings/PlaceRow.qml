import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// One sidebar place in the appearance settings: a drag handle, a switch that shows or hides the place, and
// the keys that open it. The whole row can be dragged onto another row, carrying the same payload as a
// place dragged in the sidebar; a drop of anything else is refused. Alt+Up and Alt+Down on the switch move
// the place one row, for the keyboard.
Item {
    id: row
    required property PlaceRows rows
    required property int index
    required property string tab
    required property string title
    required property string icon
    required property string keys
    required property bool shown
    required property string payload

    objectName: "place-" + tab
    implicitHeight: 34

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: drop.containsDrag ? Theme.selection : "transparent"
    }

    MouseArea {
        id: area
        objectName: "placeDrag-" + row.tab
        anchors.fill: parent
        drag.target: proxy
        drag.threshold: 6
        cursorShape: drag.active ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        onReleased: {
            if (proxy.Drag.active) proxy.Drag.drop()
            proxy.x = 0
            proxy.y = 0
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 8

        Icon {
            objectName: "placeHandle-" + row.tab
            name: "line.3.horizontal"
            size: 14
            color: Theme.secondaryText
            ToolTip.visible: handleHover.hovered
            ToolTip.delay: 600
            ToolTip.text: SettingsWords.dragToMove
            HoverHandler { id: handleHover }
        }
        Switch {
            id: toggle
            objectName: "placeShown-" + row.tab
            checked: row.shown
            onToggled: row.rows.setShown(row.tab, checked)
            text: row.title
            Accessible.name: row.title
            Keys.onPressed: (event) => {
                if (event.modifiers !== Qt.AltModifier) return
                if (event.key === Qt.Key_Up) row.rows.moveBy(row.tab, -1)
                else if (event.key === Qt.Key_Down) row.rows.moveBy(row.tab, 1)
                else return
                event.accepted = true
            }
            contentItem: Row {
                leftPadding: toggle.indicator.width + toggle.spacing
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.icon
                    size: 15
                    color: Theme.text
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: toggle.text
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    color: Theme.text
                }
            }
        }
        Item { Layout.fillWidth: true }
        Text {
            text: row.keys
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
        }
    }

    // What travels with a drag: the place's payload, with the row's title as its picture.
    Rectangle {
        id: proxy
        objectName: "placeProxy-" + row.tab
        readonly property string payload: row.payload
        width: row.width
        height: row.height
        radius: 6
        visible: Drag.active
        opacity: 0.85
        color: Theme.card
        border.color: Theme.hairline
        Drag.active: area.drag.active
        Drag.keys: ["orvik/tab-drag"]
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
        Text {
            x: 30
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
        }
    }

    DropArea {
        id: drop
        objectName: "placeDrop-" + row.tab
        anchors.fill: parent
        keys: ["orvik/tab-drag"]
        onDropped: (event) => {
            const payload = event.source && event.source.payload !== undefined ? event.source.payload : ""
            if (row.rows.drop(payload, row.tab)) event.accept()
        }
    }
}
