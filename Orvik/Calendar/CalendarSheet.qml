import QtQuick
import QtQuick.Controls
import Orvik

// The frame of the calendar's sheets: open while `shown`, modal and centred on a dimmer, with the keys
// kept inside. Escape closes it while it is still wanted, which is a Cancel.
Popup {
    id: sheet
    required property bool shown
    signal cancelled()

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) cancelled()

    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    padding: 20
    focus: true

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.28) }

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.color: Theme.hairline
    }
}
