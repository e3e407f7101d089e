import QtQuick
import QtQuick.Controls
import Orvik

// One line of a side-panel list: a small glyph and a text cut at the end. Clickable only when `clickable`;
// `help` shows as its tooltip.
ItemDelegate {
    id: row
    property string glyph
    property string label
    property string help
    property bool clickable: true

    implicitHeight: 24
    padding: 2
    leftPadding: 2
    hoverEnabled: clickable
    focusPolicy: clickable ? Qt.StrongFocus : Qt.NoFocus
    Accessible.name: label
    ToolTip.visible: help !== "" && hovered
    ToolTip.delay: 600
    ToolTip.text: help

    contentItem: Row {
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: row.glyph
            size: 14
        }
        Text {
            width: row.availableWidth - 20
            text: row.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: row.clickable ? Theme.accent : Theme.text
        }
    }
    background: Rectangle {
        radius: 4
        color: row.clickable && row.hovered ? Theme.selection : "transparent"
        border.color: row.visualFocus ? Theme.accent : "transparent"
    }
}
