import QtQuick
import Orvik
import Orvik.Palette

// The command palette over its dimmer; a click on the dimmer closes it. The window loads it from this file
// just after its first frame.
Item {
    id: paletteLayer
    objectName: "paletteLayer"
    // What had the keys before the palette opened.
    property Item returnTo: null
    anchors.fill: parent
    visible: opacity > 0
    opacity: PaletteState.shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    Rectangle {
        objectName: "paletteDimmer"
        anchors.fill: parent
        color: "black"
        opacity: 0.28
        MouseArea {
            anchors.fill: parent
            enabled: PaletteState.shown
            onClicked: PaletteState.shown = false
        }
    }
    CommandPalette {
        id: palette
        objectName: "palette"
        width: Math.min(implicitWidth, parent.width - 24)
        room: parent.height - 24
        anchors.horizontalCenter: parent.horizontalCenter
        // Centred with 160 pixels of room below it, so it sits 80 above the middle.
        y: Math.max(12, (parent.height - height - 160) / 2)
    }

    // The palette's own field takes the keys: nothing else keeps the focus while it opens. When it
    // closes, the keys go back to where they were.
    readonly property bool shown: PaletteState.shown
    // Asked for before it was made, it opens as it is made: this runs once for the first value, and
    // only once, or what had the keys would be the palette's own field.
    onShownChanged: follow()
    function follow() {
        if (PaletteState.shown) {
            paletteLayer.returnTo = Window.window.activeFocusItem
            Window.window.contentItem.forceActiveFocus()
            palette.opened()
        } else if (paletteLayer.returnTo && paletteLayer.returnTo.visible && palette.activeFocus) {
            paletteLayer.returnTo.forceActiveFocus()
        }
    }
}
