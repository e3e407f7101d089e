pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The voice part of the assistant pane: which installed voice reads aloud and the user's name for it, the
// speed with a test phrase, whether this computer has a voice better than the robotic standard ones and
// which voices are worth installing; then the wake phrase: whether Orvik listens for it, what it starts
// and how a voice conversation shows. The voices are read afresh each time the part is made.
SettingsForm {
    id: form
    objectName: "voiceSettings"

    VoicePaneView { id: voice; model: SettingsState }

    FormSection {
        header: SettingsWords.voiceHeader
        SettingPicker {
            target: voice
            setting: "voice"
            boxName: "voicePicker"
            boxWidth: 330
            choices: voice.voiceChoices
            label: SettingsWords.voicePicker
        }
        ColumnLayout {
            visible: voice.hasVoices
            Layout.fillWidth: true
            spacing: 4
            Note { text: SettingsWords.yourNameForIt; size: Theme.caption }
            TextField {
                id: labelField
                objectName: "voiceLabel"
                Layout.fillWidth: true
                // The name is stored trimmed: while it is typed in, the field keeps what was typed.
                Binding on text {
                    value: voice.voiceLabel
                    when: !labelField.activeFocus
                    restoreMode: Binding.RestoreNone
                }
                placeholderText: voice.labelPlaceholder
                selectByMouse: true
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.text
                Accessible.name: SettingsWords.yourNameForIt
                onTextEdited: voice.voiceLabel = text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                text: SettingsWords.speed
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
            }
            Slider {
                objectName: "spokenRate"
                Layout.fillWidth: true
                from: voice.slowestRate
                to: voice.fastestRate
                value: voice.rate
                onMoved: voice.rate = value
                Accessible.name: SettingsWords.speed
            }
            DialogButton {
                objectName: "hearIt"
                text: SettingsWords.hearIt
                onClicked: voice.hearIt()
            }
        }
        RowLayout {
            visible: !voice.betterVoices
            Layout.fillWidth: true
            spacing: 8
            Icon { Layout.alignment: Qt.AlignTop; name: "waveform"; size: 14; color: Theme.warning }
            Note {
                objectName: "onlyStandardVoices"
                text: SettingsWords.onlyStandardVoices
                color: Theme.warning
            }
        }
        Note {
            visible: voice.betterVoices
            text: SettingsWords.moreVoices
            size: Theme.caption
        }
        LabelButton {
            id: disclosure
            objectName: "worthDownloading"
            property bool open: false
            text: SettingsWords.worthDownloading
            symbol: open ? "chevron.down" : "chevron.right"
            tint: Theme.text
            Accessible.role: Accessible.ButtonDropDown
            onClicked: open = !open
        }
        ColumnLayout {
            objectName: "suggestions"
            visible: disclosure.open
            Layout.fillWidth: true
            spacing: 4
            Note { text: SettingsWords.downloadNote; size: Theme.caption }
            Repeater {
                model: voice.suggestions
                RowLayout {
                    id: suggestion
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        text: suggestion.modelData.name
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.callout
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                    Text {
                        Layout.fillWidth: true
                        text: suggestion.modelData.detail
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.secondaryText
                    }
                    Icon {
                        visible: suggestion.modelData.installed
                        name: "checkmark.circle.fill"
                        size: 12
                        color: Theme.green
                    }
                    Text {
                        objectName: "suggestionState_" + suggestion.index
                        text: suggestion.modelData.installed ? SettingsWords.voiceInstalled : SettingsWords.voiceNotInstalled
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: suggestion.modelData.installed ? Theme.green : Theme.secondaryText
                    }
                }
            }
            Note { text: SettingsWords.whereToLook; size: Theme.caption2 }
        }
        Note { text: SettingsWords.voicesLocal; size: Theme.caption }
    }

    FormSection {
        header: SettingsWords.wakeHeader
        Switch {
            objectName: "wakeWordEnabled"
            Layout.fillWidth: true
            text: SettingsWords.listenForWake
            checked: SettingsState.preferences.wakeWordEnabled
            onToggled: SettingsState.preferences.wakeWordEnabled = checked
        }
        SettingPicker {
            setting: "wakeAction"
            boxWidth: 330
            choices: PaneChoices.wakeActions
            label: SettingsWords.wakeStarts
        }
        SettingPicker {
            setting: "voiceSurface"
            boxWidth: 330
            choices: PaneChoices.voiceSurfaces
            label: SettingsWords.voiceShowsAs
        }
        Note { objectName: "wakeNote"; text: SettingsWords.wakeNote; size: Theme.caption }
    }
}
