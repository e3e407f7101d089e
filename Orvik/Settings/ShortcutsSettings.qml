pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The shortcuts pane: the two system-wide shortcuts, recorded by pressing them and taking effect at once,
// what the first one does, and the list of the keys inside the app.
SettingsForm {
    id: form
    objectName: "shortcutsSettings"

    FormSection {
        header: SettingsWords.shortcutsHeader
        ShortcutRecorder {
            id: globalRecorder
            objectName: "globalShortcut"
            which: "global"
            label: SettingsWords.globalShortcut
        }
        // Greyed out while no shortcut is set; the action stays chosen for the next one.
        SettingPicker {
            setting: "globalShortcutAction"
            choices: PaneChoices.shortcutActions
            label: SettingsWords.whenPressed
            boxWidth: 360
            open: globalRecorder.recorder.display !== ""
        }
        ShortcutRecorder {
            objectName: "voiceShortcut"
            which: "voice"
            label: SettingsWords.voiceShortcut
        }
        Note { text: SettingsWords.twoShortcutsNote; size: Theme.caption }
        Note { text: SettingsWords.shortcutChoiceNote }
    }

    FormSection {
        header: SettingsWords.insideOrvik
        Repeater {
            objectName: "inAppShortcuts"
            model: PaneChoices.inAppShortcuts
            ValueRow {
                required property var modelData
                label: modelData.what
                value: modelData.keys
            }
        }
        Note { text: SettingsWords.insideOrvikNote; size: Theme.caption }
    }
}
