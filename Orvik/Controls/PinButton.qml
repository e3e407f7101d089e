import QtQuick
import QtQuick.Controls
import Orvik

// The pin of a floating column: an icon-sized button whose help text names what it keeps open.
ToolButton {
    id: pin
    required property string help

    implicitWidth: 26
    implicitHeight: 26
    Accessible.name: help
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: help
    contentItem: Item {
        // A push-pin: a head and a needle.
        Rectangle {
            width: 8; height: 8; radius: 4
            anchors.horizontalCenter: parent.horizontalCenter
            y: 6
            color: "transparent"
            border.color: Theme.secondaryText
            border.width: 1.5
        }
        Rectangle {
            width: 1.5; height: 7
            anchors.horizontalCenter: parent.horizontalCenter
            y: 14
            color: Theme.secondaryText
        }
    }
    background: Rectangle {
        radius: 6
        color: pin.hovered ? Theme.selection : "transparent"
        border.color: pin.visualFocus ? Theme.accent : "transparent"
        border.width: 1.5
    }
}
