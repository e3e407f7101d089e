import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Privacy

// Takes the password lock off one chat: its password, then the chat is saved like any other and the
// sheet closes by itself.
LockSheetFrame {
    id: sheet
    objectName: "removeLockSheet"
    form: RemoveLockForm { id: rules; model: LocksState }

    width: 440
    title: PrivacyWords.removeTitle
    confirmText: PrivacyWords.removeLock
    confirmName: "removeLockConfirm"
    confirmEnabled: password.text !== "" && !rules.busy
    onConfirmed: rules.remove(password.text)

    onAboutToShow: {
        password.clear()
        password.forceActiveFocus()
    }
    onDismissed: password.clear()

    Text {
        Layout.fillWidth: true
        text: PrivacyWords.removeIntro
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.secondaryText
    }
    SecretField {
        id: password
        objectName: "removeLockPassword"
        Layout.fillWidth: true
        placeholderText: PrivacyWords.password
    }
}
