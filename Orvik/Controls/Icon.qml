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
        // In points: the image asks the provider for that many of the screen's pixels, so the symbol is drawn
        // straight at the size it shows at, sharp at any scale.
        sourceSize.width: Math.ceil(icon.size)
        sourceSize.height: Math.ceil(icon.size)
        fillMode: Image.PreserveAspectFit
        smooth: true
        source: icon.name === "" ? "" : "image://icon/" + icon.name + "?color=" + String(icon.color).substring(1)
    }
}
