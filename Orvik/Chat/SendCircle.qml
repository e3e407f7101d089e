import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Chat

// The round send control: one symbol on an accent circle, 34 × 34. Idle, send and stop look alike but for
// the symbol.
AbstractButton {
    id: circle
    property string symbol
    property string help

    implicitWidth: 34
    implicitHeight: 34
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5
    ToolTip.visible: hovered && help.length > 0
    ToolTip.text: help
    ToolTip.delay: 600
    background: Rectangle {
        radius: width / 2
        color: Theme.accent
        opacity: circle.down ? 0.75 : 1

        // The focus ring stands off the circle, so it shows against the composer's card, not the accent.
        Rectangle {
            visible: circle.visualFocus
            anchors.fill: parent
            anchors.margins: -4
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.accent
        }
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: circle.symbol
            size: 16
            color: Theme.accentText
        }
    }
}
