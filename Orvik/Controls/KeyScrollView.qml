import QtQuick
import QtQuick.Controls
import Orvik

// A scrolling area the keyboard reaches: a Tab stop of its own, ringed in the accent while it has the keys,
// scrolled by the arrows, Page Up and Page Down, Home and End. Name it for a screen reader with
// `Accessible.name`.
ScrollView {
    id: view
    activeFocusOnTab: true
    Accessible.role: Accessible.Pane

    KeyScroller {
        id: keys
        flickable: view.contentItem as Flickable
    }
    Keys.onPressed: event => keys.handle(event)

    Rectangle {
        parent: view
        z: 1
        anchors.fill: parent
        radius: 6
        color: "transparent"
        border.color: Theme.accent
        border.width: 2
        visible: view.visualFocus
    }
}
