import QtQuick
import Orvik

// One symbol of the icon table, tinted. Screens name the symbol, never a file.
Image {
    id: icon
    property string name
    property color color: Theme.secondaryText
    property real size: 16

    width: size
    height: size
    sourceSize: Qt.size(Math.ceil(size * 2), Math.ceil(size * 2))
    fillMode: Image.PreserveAspectFit
    smooth: true
    source: name === "" ? "" : "image://icon/" + name + "?color=" + String(color).substring(1)
}
