import QtQuick
import QtQuick.Controls
import Orvik

// A button showing a symbol and a title, with its help as a tooltip: borderless, or with a push button's
// border when `bordered`. `compact` drops the title where room is short.
AbstractButton {
    id: labelButton
    property string symbol
    property string help
    property color tint: Theme.secondaryText
    property bool compact: false
    property bool bordered: false
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    font.pixelSize: Theme.callout
    padding: bordered ? 4 : 2
    leftPadding: bordered ? 8 : 2
    rightPadding: bordered ? 8 : 2
    opacity: enabled ? 1 : 0.5
    Accessible.name: text
    Accessible.description: help
    ToolTip.visible: hovered && help !== ""
    ToolTip.text: help
    ToolTip.delay: 600
    contentItem: Row {
        spacing: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: labelButton.symbol !== ""
            name: labelButton.symbol
            size: Theme.body
            color: labelButton.tint
        }
        Text {
            visible: !labelButton.compact
            anchors.verticalCenter: parent.verticalCenter
            text: labelButton.text
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: labelButton.font.pixelSize
            color: labelButton.bordered ? Theme.text : labelButton.tint
        }
    }
    background: Rectangle {
        color: labelButton.bordered ? (labelButton.down ? Theme.selection : Theme.card) : "transparent"
        radius: labelButton.bordered ? 5 : 4
        border.width: labelButton.visualFocus ? 1.5 : (labelButton.bordered ? 1 : 0)
        border.color: labelButton.visualFocus ? Theme.accent : Theme.edge
    }
}
