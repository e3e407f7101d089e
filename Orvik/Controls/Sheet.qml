import QtQuick
import QtQuick.Controls
import Orvik

// A sheet over the main window: modal, centred on a dimmer, open while its trigger is set and closed by
// Escape or its Close button, which writes the closing back. The sheets' own views are not built yet: each
// shows its title.
Popup {
    id: sheet
    required property string name
    required property string title

    readonly property bool up: Sheets.holds(Sheets.up, name)
    onUpChanged: up ? open() : close()
    Component.onCompleted: if (up) open()
    onClosed: Sheets.closeSheet(name)

    objectName: name + "Sheet"
    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    padding: 20
    width: 420
    focus: true

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.28) }

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.color: Theme.hairline
    }

    contentItem: Column {
        spacing: 16
        Text {
            text: sheet.title
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font.family: Theme.titleFont
            font.weight: Theme.titleWeight
            font.pixelSize: Theme.title3
            color: Theme.text
        }
        Button {
            id: closeButton
            objectName: sheet.name + "SheetClose"
            text: CommonWords.close
            focus: true
            contentItem: Text {
                text: closeButton.text
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.accentText
                horizontalAlignment: Text.AlignHCenter
            }
            background: Rectangle {
                implicitWidth: 80
                implicitHeight: 28
                radius: 6
                color: Theme.accent
                FocusRing { shown: closeButton.visualFocus }
            }
            onClicked: sheet.close()
        }
    }
}
