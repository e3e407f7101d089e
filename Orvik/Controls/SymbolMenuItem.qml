import QtQuick
import QtQuick.Controls
import Orvik

// A menu item with a symbol of the icon table before its text; faded while it cannot be chosen. The text
// is drawn as plain text, where the style's own label would read markup in it.
MenuItem {
    id: item
    property string symbol
    opacity: enabled ? 1 : 0.45
    // Never checkable: the style's check box, an image and four items made for each entry and never
    // shown, was most of what a menu cost to make with the window.
    indicator: null
    contentItem: Row {
        spacing: item.spacing
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: item.symbol !== ""
            name: item.symbol
            size: 16
            color: Theme.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font: item.font
            color: item.palette.windowText
            elide: Text.ElideRight
        }
    }
}
