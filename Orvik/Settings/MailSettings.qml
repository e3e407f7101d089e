pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The mail pane: what the practice mailbox is, the local model that plays its people, the people
// themselves (each edit saved at once), and starting the whole mailbox over after a confirmation.
SettingsForm {
    id: form
    objectName: "mailSettings"

    MailPaneView { id: mail; model: SettingsState }
    // The picker lists the models installed now.
    Component.onCompleted: mail.refreshModels()

    FormSection {
        header: SettingsWords.mailHeader
        Note { text: SettingsWords.mailNote }
        SettingPicker {
            target: mail
            setting: "mailModel"
            choices: mail.modelChoices
            label: SettingsWords.mailModel
        }
        Note { text: SettingsWords.mailModelNote; size: Theme.caption }
    }

    FormSection {
        header: SettingsWords.peopleHeader
        Repeater {
            model: mail.people
            // A plain column: its height is always what its two rows take, so the next person starts below.
            Column {
                id: row
                required property int index
                required property string name
                required property string address
                required property string about
                Layout.fillWidth: true
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                spacing: 4

                RowLayout {
                    width: row.width
                    spacing: 8
                    TextField {
                        objectName: "personName_" + row.index
                        Layout.fillWidth: true
                        text: row.name
                        placeholderText: SettingsWords.personName
                        selectByMouse: true
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.body
                        color: Theme.text
                        Accessible.name: SettingsWords.personName
                        onTextEdited: mail.rename(row.index, text)
                    }
                    Text {
                        text: row.address
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.secondaryText
                    }
                }
                PlainTextArea {
                    id: aboutField
                    objectName: "personAbout_" + row.index
                    width: row.width
                    // Two to four lines; it grows with what is typed.
                    readonly property real lineHeight: font.pixelSize * 1.3
                    height: Math.min(Math.max(implicitHeight, 2 * lineHeight + topPadding + bottomPadding),
                                     4 * lineHeight + topPadding + bottomPadding)
                    text: row.about
                    placeholderText: SettingsWords.personAbout
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.text
                    Accessible.name: SettingsWords.personAbout
                    onTextChanged: if (activeFocus && text !== row.about) mail.describe(row.index, text)
                    background: Rectangle {
                        radius: 5
                        color: Theme.background
                        border.color: aboutField.activeFocus ? Theme.accent : Theme.edge
                    }
                }
            }
        }
        DialogButton {
            objectName: "addPerson"
            text: SettingsWords.addPerson
            onClicked: mail.addPerson()
        }
    }

    FormSection {
        DialogButton {
            objectName: "startMailOver"
            text: SettingsWords.startMailOver
            destructive: true
            onClicked: confirmReset.shown = true
        }
    }

    // The confirmation of the start over, over this window.
    DialogFrame {
        id: confirmReset
        objectName: "startMailOverDialog"
        parent: Overlay.overlay
        shown: false
        title: SettingsWords.startMailOverQuestion
        width: 440
        onCancelled: shown = false
        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: 8
            padding: 20
            topPadding: 0
            DialogButton {
                objectName: "startMailOverCancel"
                minimumWidth: 110
                text: SettingsWords.cancel
                focus: true
                onClicked: {
                    confirmReset.answer()
                    confirmReset.shown = false
                }
            }
            DialogButton {
                objectName: "startMailOverConfirm"
                minimumWidth: 110
                text: SettingsWords.startOver
                destructive: true
                onClicked: {
                    confirmReset.answer()
                    confirmReset.shown = false
                    mail.startOver()
                }
            }
        }
    }
}
