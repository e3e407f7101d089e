import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Privacy

// Brings hidden chats back into the lists: a password, tried on every hidden chat; the sheet closes by
// itself once one opened.
LockSheetFrame {
    id: sheet
    objectName: "revealHiddenSheet"
    form: RevealForm { id: rules; model: LocksState }

    width: 440
    title: PrivacyWords.revealTitle
    busyText: PrivacyWords.checking
    confirmText: PrivacyWords.show
    confirmName: "revealConfirm"
    confirmEnabled: password.text !== "" && !rules.busy
    onConfirmed: rules.reveal(password.text)

    onAboutToShow: {
        password.clear()
        password.forceActiveFocus()
    }
    onDismissed: password.clear()

    Text {
        Layout.fillWidth: true
        text: PrivacyWords.revealIntro
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.secondaryText
    }
    SecretField {
        id: password
        objectName: "revealPassword"
        Layout.fillWidth: true
        placeholderText: PrivacyWords.password
    }
}
