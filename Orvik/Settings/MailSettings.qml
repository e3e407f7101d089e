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
            PersonFields {
                id: person
                kind: "person"
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                onRenamed: name => mail.rename(person.index, name)
                onDescribed: about => mail.describe(person.index, about)
            }
        }
        DialogButton {
            objectName: "addPerson"
            text: SettingsWords.addPerson
            onClicked: mail.add()
        }
    }

    StartOverSection {
        name: "startMailOver"
        buttonText: SettingsWords.startMailOver
        question: SettingsWords.startMailOverQuestion
        onConfirmed: mail.startOver()
    }
}
