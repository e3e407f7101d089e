import QtQuick
import QtQuick.Controls

// A standard button whose title may name something from outside: drawn as plain text, where the style's
// own label would read markup in it.
Button {
    id: button
    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.palette.buttonText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
