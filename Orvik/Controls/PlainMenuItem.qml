import QtQuick
import QtQuick.Controls

// A menu item whose text is a name from outside (a model, a place): drawn as plain text, where the
// style's own label would read markup in it.
MenuItem {
    id: item
    contentItem: Text {
        text: item.text
        textFormat: Text.PlainText
        font: item.font
        color: item.palette.windowText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
