import QtQuick
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// An explanation or a small note in a settings form: plain text in the secondary colour, wrapped to the
// row's width. `size` is a text style of the type scale (callout by default).
Text {
    property int size: Theme.callout
    Layout.fillWidth: true
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    wrapMode: Text.Wrap
    font.family: Theme.uiFont
    font.pixelSize: size
    color: Theme.secondaryText
}
