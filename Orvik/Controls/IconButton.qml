import QtQuick
import QtQuick.Controls
import Orvik

// A plain button (no bezel, no background) whose label is one symbol; its help shows as a tooltip.
AbstractButton {
    id: button
    property string symbol
    property real symbolSize: Theme.body
    property color tint: Theme.secondaryText
    property string help

    padding: 2
    focusPolicy: Qt.StrongFocus
    Accessible.name: help
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5
    ToolTip.visible: hovered && help.length > 0
    ToolTip.text: help
    ToolTip.delay: 600
    contentItem: Icon {
        name: button.symbol
        size: button.symbolSize
        color: button.tint
        opacity: button.down ? 0.6 : 1
    }
    background: Rectangle {
        color: "transparent"
        radius: 4
        border.width: button.visualFocus ? 1.5 : 0
        border.color: Theme.accent
    }
}
