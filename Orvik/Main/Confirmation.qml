import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Main

// A delete confirmation: its title, its message, a destructive button and Cancel. Cancel has the focus;
// the destructive button is never the default, so Enter never deletes.
DialogFrame {
    id: dialog
    required property string destructiveTitle
    required property string message
    signal destroyConfirmed()

    width: 440

    contentItem: Text {
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.body
        color: Theme.secondaryText
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 20
        topPadding: 0
        DialogButton {
            objectName: dialog.objectName + "Cancel"
            minimumWidth: 110
            text: MainWords.cancel
            focus: true
            onClicked: {
                dialog.answer()
                dialog.cancelled()
            }
        }
        DialogButton {
            objectName: dialog.objectName + "Confirm"
            minimumWidth: 110
            text: dialog.destructiveTitle
            destructive: true
            onClicked: {
                dialog.answer()
                dialog.destroyConfirmed()
            }
        }
    }
}
