import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Mail

// A new practice mail: one of the made-up people, a subject and a body. Send (Ctrl+Return) stores it in
// Sent and asks the person to answer; Cancel or Escape drops the draft. Nothing is stored before Send.
SheetPopup {
    id: sheet
    objectName: "composeSheet"
    required property MailPageView view

    shown: view.composing
    preferredWidth: 520
    onOpened: {
        if (view.composeTo > 0) subjectField.forceActiveFocus()
        else picker.forceActiveFocus()
    }
    onCancelled: view.cancelCompose()

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: sheet.opened
        onActivated: sheet.view.sendCompose()
    }

    SheetHeading { text: MailWords.newMessage }
    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Text {
            text: MailWords.to
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
        }
        PlainComboBox {
            id: picker
            objectName: "composeTo"
            Layout.fillWidth: true
            model: sheet.view.choices
            currentIndex: sheet.view.composeTo
            Accessible.name: MailWords.to
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            onActivated: (index) => sheet.view.composeTo = index
        }
    }
    SheetField {
        id: subjectField
        objectName: "composeSubject"
        placeholderText: MailWords.subject
        text: sheet.view.composeSubject
        onTextEdited: sheet.view.composeSubject = text
    }
    ScrollView {
        contentWidth: availableWidth
        Layout.fillWidth: true
        Layout.preferredHeight: 160
        PlainTextArea {
            id: bodyField
            objectName: "composeBody"
            wrapMode: TextEdit.Wrap
            padding: 4
            Accessible.name: MailWords.message
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            text: sheet.view.composeBody
            onTextChanged: if (text !== sheet.view.composeBody) sheet.view.composeBody = text
            background: Rectangle {
                radius: 6
                color: Theme.card
                border.color: bodyField.activeFocus ? Theme.accent : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g,
                                                                            Theme.secondaryText.b, 0.3)
                border.width: bodyField.activeFocus ? 1.5 : 1
            }
        }
    }
    SheetNote {
        small: true
        text: MailWords.composeNote
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogButton {
            objectName: "composeCancel"
            text: MailWords.cancel
            onClicked: sheet.view.cancelCompose()
        }
        DialogButton {
            objectName: "composeSend"
            // A prominent button that cannot be pressed is faded.
            opacity: enabled ? 1 : 0.5
            prominent: true
            enabled: sheet.view.canSendCompose
            text: MailWords.send
            onClicked: sheet.view.sendCompose()
        }
    }
}
