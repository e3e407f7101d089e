import QtQuick
import QtQuick.Layouts
import Orvik

// The label before a control of the event sheet.
Text {
    Layout.preferredWidth: 70
    textFormat: Text.PlainText
    font.family: Theme.uiFont
    font.pixelSize: Theme.body
    color: Theme.text
}
