import QtQuick
import QtQuick.Controls
import Orvik

// A delete confirmation: its title, its message, a destructive button and Cancel. Cancel has the focus;
// the destructive button is never the default, so Enter never deletes.
Dialog {
    id: dialog
    required property string destructiveTitle
    required property string message
    required property bool shown
    signal destroyConfirmed()
    signal cancelled()

    // Set while a button closes the dialog, so that its closing is not taken as a Cancel too.
    property bool answered: false

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onAboutToShow: answered = false
    onClosed: if (!answered) cancelled()

    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape
    width: 440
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
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.headline
        font.weight: Font.DemiBold
        color: Theme.text
    }

    contentItem: Text {
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.body
        color: Theme.secondaryText
    }

    component ChoiceButton: Button {
        id: choice
        property bool destructive: false
        contentItem: Text {
            text: choice.text
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: choice.destructive ? Theme.warning : Theme.text
            horizontalAlignment: Text.AlignHCenter
        }
        background: Rectangle {
            implicitWidth: 110
            implicitHeight: 28
            radius: 6
            color: choice.down ? Theme.selection : Theme.card
            border.color: choice.visualFocus ? Theme.accent : Theme.hairline
            border.width: choice.visualFocus ? 1.5 : 1
        }
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 20
        topPadding: 0
        ChoiceButton {
            objectName: dialog.objectName + "Cancel"
            text: "Cancel"
            focus: true
            onClicked: {
                dialog.answered = true
                dialog.cancelled()
            }
        }
        ChoiceButton {
            objectName: dialog.objectName + "Confirm"
            text: dialog.destructiveTitle
            destructive: true
            onClicked: {
                dialog.answered = true
                dialog.destroyConfirmed()
            }
        }
    }
}
