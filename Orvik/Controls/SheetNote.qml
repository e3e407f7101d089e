import QtQuick
import QtQuick.Layouts
import Orvik

// A secondary line of a sheet: an explanation (the callout size) or a note (`small`, the
// caption size).
Text {
    property bool small: false
    Layout.fillWidth: true
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.family: Theme.uiFont
    font.pixelSize: small ? Theme.caption : Theme.callout
    color: Theme.secondaryText
    Accessible.role: Accessible.StaticText
}
