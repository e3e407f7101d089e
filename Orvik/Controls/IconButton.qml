import QtQuick
import QtQuick.Controls
import Orvik

// A plain button (no bezel, no background) whose label is one symbol; its help is its accessible name and
// shows as a tooltip, or `tip` does when the tooltip says more (the keys of `accessibleShortcut`).
AbstractButton {
    id: button
    property string symbol
    property real symbolSize: Theme.body
    property color tint: Theme.secondaryText
    property string help
    property string tip: help
    property string accessibleShortcut

    padding: 2
    focusPolicy: Qt.StrongFocus
    Accessible.name: help
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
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
