import QtQuick
import QtQuick.Controls
import Orvik

// What the help surfaces' sheets share: modal over the main window on a dimmer, open while the sheet `name`
// is up and closed by Escape or by `finish()`, which writes the closing back. Return finishes the sheet
// whichever control has the focus (Space works the focused button).
Popup {
    id: popup
    required property ContentView view
    required property string name

    readonly property bool up: Sheets.holds(Sheets.up, name)
    onUpChanged: up ? open() : close()
    Component.onCompleted: if (up) open()
    onClosed: Sheets.closeSheet(name)

    // What has the keys while the sheet is open.
    property Item initialFocus
    onOpened: if (initialFocus) initialFocus.forceActiveFocus()
    // A sheet that opened before its window was active (the checklist at launch) takes the keys once it is.
    Connections {
        target: popup.parent ? popup.parent.Window.window : null
        function onActiveChanged() {
            if (popup.opened && popup.initialFocus && popup.parent.Window.window.active)
                popup.initialFocus.forceActiveFocus()
        }
    }

    // The sheet's default action; closing unless a sheet says otherwise.
    signal defaultAction()
    onDefaultAction: close()

    objectName: name + "Sheet"
    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    focus: true

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.28) }

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.color: Theme.hairline
    }
}
