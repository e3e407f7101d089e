import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The notes pane: whether Notes has its place in the sidebar, how many notes there are, where new ones are
// kept, the folder of plain-file notes, and where notes live and which keys open them.
SettingsForm {
    id: form
    objectName: "notesSettings"

    NotesPaneView { id: notes; model: SettingsState }

    FormSection {
        header: SettingsWords.notesHeader
        PlaceSwitch { objectName: "showNotes"; place: "notes"; text: SettingsWords.showNotes }
        ValueRow { objectName: "noteCount"; label: SettingsWords.notesLabel; value: notes.noteCount }
        // It decides only the storage of notes made from now on.
        SettingPicker {
            target: notes
            setting: "storage"
            boxName: "noteStorage"
            choices: PaneChoices.noteStorages
            label: SettingsWords.newNotesKept
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                text: SettingsWords.notesFolder
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.secondaryText
            }
            Text {
                objectName: "notesFolderName"
                Layout.fillWidth: true
                text: notes.folderName
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
            }
            DialogButton {
                objectName: "chooseNotesFolder"
                text: notes.folderButton
                Accessible.name: SettingsWords.notesFolder + ": " + text
                onClicked: notes.chooseFolder()
            }
        }
        Text {
            objectName: "notesFolderRefusal"
            Layout.fillWidth: true
            visible: text !== ""
            text: notes.folderRefusal
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.warning
        }
        Note { text: SettingsWords.notesNote }
        Note { text: SettingsWords.notesKeys }
    }
}
