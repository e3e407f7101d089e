import QtQuick
import QtQuick.Layouts
import Orvik

// The bold title at the top of a sheet.
Text {
    Layout.fillWidth: true
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.family: Theme.uiFont
    font.pixelSize: Theme.title2
    font.bold: true
    color: Theme.text
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
