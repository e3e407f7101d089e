import QtQuick
import QtQuick.Controls
import Orvik

// A menu item with a symbol of the icon table before its text; faded while it cannot be chosen.
MenuItem {
    property string symbol
    opacity: enabled ? 1 : 0.45
    icon.source: symbol === "" ? "" : "image://icon/" + symbol + "?color=" + String(Theme.text).substring(1)
    icon.width: 16
    icon.height: 16
    icon.color: "transparent"
}
