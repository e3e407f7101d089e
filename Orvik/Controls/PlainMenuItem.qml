import QtQuick
import QtQuick.Controls

// A menu item whose text is a name from outside (a model, a place): drawn as plain text, where the
// style's own label would read markup in it. Room is kept for the style's tick and submenu arrow.
MenuItem {
    id: item
    contentItem: Text {
        leftPadding: item.checkable && item.indicator && !item.mirrored ? item.indicator.width + item.spacing : 0
        rightPadding: item.subMenu && item.arrow && !item.mirrored ? item.arrow.width + item.spacing : 0
        text: item.text
        textFormat: Text.PlainText
        font: item.font
        color: item.palette.windowText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
