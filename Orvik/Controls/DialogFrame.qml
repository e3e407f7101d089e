import QtQuick
import QtQuick.Controls
import Orvik

// What every dialog over the main window shares: open while `shown`, modal, centred on a dimmer, a card
// with the dialog's title in bold at its top. Escape, or closing it any way other than through an answer,
// is a Cancel.
Dialog {
    id: dialog
    required property bool shown
    signal cancelled()

    // Set while an answer closes the dialog, so that its closing is not taken as a Cancel too.
    property bool answered: false
    // Call from a button before it answers.
    function answer() { answered = true }

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onAboutToShow: answered = false
    onClosed: if (!answered) cancelled()

    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 20
    topPadding: 20

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.28) }

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.color: Theme.hairline
    }

    header: Text {
        leftPadding: 20
        rightPadding: 20
        topPadding: 20
        text: dialog.title
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
        Accessible.name: text
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.headline
        font.weight: Font.DemiBold
        color: Theme.text
    }
}
