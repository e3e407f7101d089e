import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Mail

// The sheet in which the chat's model drafts a real e-mail from a few words and the open chat as
// background. The user edits the draft, then copies it, hands it to the mail program as a new message, or
// puts a reminder to send it on the to-do list. Nothing is sent from here; everything starts afresh each
// time the sheet opens.
SheetPopup {
    id: sheet
    objectName: "emailDraftSheet"

    readonly property EmailDraftView draft: EmailDraftView { model: MailState }

    shown: Sheets.holds(Sheets.up, "emailDraft")
    preferredWidth: 560
    onAboutToShow: draft.reset()
    onOpened: instructionField.forceActiveFocus()
    onCancelled: Sheets.closeSheet("emailDraft")
    onReturnPressed: draft.draft()

    RowLayout {
        Layout.fillWidth: true
        SheetHeading { text: MailWords.draftTitle }
        DialogButton {
            objectName: "emailDraftSheetClose"
            text: MailWords.close
            onClicked: Sheets.closeSheet("emailDraft")
        }
    }
    SheetNote { text: MailWords.draftExplanation }
    PlainTextArea {
        id: instructionField
        objectName: "emailDraftInstruction"
        Layout.fillWidth: true
        // One line to three, then it scrolls.
        Layout.maximumHeight: 3 * font.pixelSize * 1.4 + topPadding + bottomPadding
        wrapMode: TextEdit.Wrap
        placeholderText: MailWords.instructionPlaceholder
        Accessible.name: MailWords.instruction
        font.family: Theme.uiFont
        font.pixelSize: Theme.body
        color: Theme.text
        placeholderTextColor: Theme.secondaryText
        text: sheet.draft.instruction
        onTextChanged: if (text !== sheet.draft.instruction) sheet.draft.instruction = text
        Keys.onReturnPressed: (event) => {
            if (event.modifiers & Qt.ShiftModifier) { event.accepted = false; return }
            sheet.draft.draft()
        }
        Keys.onEnterPressed: sheet.draft.draft()
        background: Rectangle {
            radius: 5
            color: Theme.card
            border.color: instructionField.activeFocus ? Theme.accent : Theme.edge
            border.width: instructionField.activeFocus ? 1.5 : 1
        }
    }
    RowLayout {
        spacing: 10
        DialogButton {
            id: goButton
            objectName: "emailDraftGo"
            prominent: true
            enabled: sheet.draft.canDraft
            text: sheet.draft.drafted ? MailWords.draftAgain : MailWords.draftIt
            // A prominent button that cannot be pressed is faded.
            opacity: enabled || sheet.draft.working ? 1 : 0.5
            // A spinner stands in for the label while the draft is written.
            // Sized by its parts, not by where they are, which follows its size.
            contentItem: Item {
                implicitWidth: Math.max(goLabel.implicitWidth, goSpinner.width)
                implicitHeight: Math.max(goLabel.implicitHeight, goSpinner.height)
                Text {
                    id: goLabel
                    anchors.centerIn: parent
                    visible: !sheet.draft.working
                    text: goButton.text
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    color: Theme.accentText
                }
                BusyIndicator {
                    id: goSpinner
                    anchors.centerIn: parent
                    visible: sheet.draft.working
                    running: visible
                    width: 18
                    height: 18
                }
            }
            onClicked: sheet.draft.draft()
        }
        Text {
            objectName: "emailDraftWorking"
            visible: sheet.draft.working
            text: sheet.draft.workingLine
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
        }
    }
    RowLayout {
        visible: sheet.draft.problem !== ""
        spacing: 6
        Icon { name: "exclamationmark.triangle.fill"; color: Theme.orange; size: Theme.callout }
        SheetNote {
            objectName: "emailDraftProblem"
            text: sheet.draft.problem
            color: Theme.orange
            Accessible.role: Accessible.AlertMessage
        }
    }
    Rectangle {
        visible: sheet.draft.drafted
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.hairline
    }
    SheetField {
        objectName: "emailDraftTo"
        visible: sheet.draft.drafted
        placeholderText: MailWords.toOptional
        text: sheet.draft.to
        onTextEdited: sheet.draft.to = text
        onAccepted: sheet.draft.draft()
    }
    SheetField {
        objectName: "emailDraftSubject"
        visible: sheet.draft.drafted
        placeholderText: MailWords.subject
        text: sheet.draft.subject
        onTextEdited: sheet.draft.subject = text
        onAccepted: sheet.draft.draft()
    }
    ScrollView {
        contentWidth: availableWidth
        visible: sheet.draft.drafted
        Layout.fillWidth: true
        Layout.preferredHeight: 180
        PlainTextArea {
            id: bodyField
            objectName: "emailDraftBody"
            wrapMode: TextEdit.Wrap
            Accessible.name: MailWords.body
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            text: sheet.draft.body
            onTextChanged: if (text !== sheet.draft.body) sheet.draft.body = text
            background: Rectangle {
                radius: 5
                color: Theme.card
                border.color: bodyField.activeFocus ? Theme.accent : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g,
                                                                            Theme.secondaryText.b, 0.3)
                border.width: bodyField.activeFocus ? 1.5 : 1
            }
        }
    }
    RowLayout {
        visible: sheet.draft.drafted
        Layout.fillWidth: true
        spacing: 8
        DialogButton {
            objectName: "emailDraftCopy"
            text: MailWords.copy
            onClicked: sheet.draft.copy()
        }
        DialogButton {
            objectName: "emailDraftOpen"
            text: MailWords.openInMail
            onClicked: sheet.draft.openInMail()
        }
        Item { Layout.fillWidth: true }
        DialogButton {
            objectName: "emailDraftReminder"
            text: MailWords.addReminder
            onClicked: sheet.draft.addReminder()
        }
    }
    SheetNote {
        visible: sheet.draft.drafted
        small: true
        text: MailWords.draftNote
    }
}
