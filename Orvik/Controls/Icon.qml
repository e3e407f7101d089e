import QtQuick
import Orvik

// One symbol of the icon table, tinted. Screens name the symbol, never a file. It takes `size` in layouts
// and buttons; a larger box centres the image in it.
Item {
    id: icon
    property string name
    property color color: Theme.secondaryText
    property real size: 16

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        anchors.centerIn: parent
        width: icon.size
        height: icon.size
        sourceSize: Qt.size(Math.ceil(icon.size * 2), Math.ceil(icon.size * 2))
        fillMode: Image.PreserveAspectFit
        smooth: true
        source: icon.name === "" ? "" : "image://icon/" + icon.name + "?color=" + String(icon.color).substring(1)
    }
}
