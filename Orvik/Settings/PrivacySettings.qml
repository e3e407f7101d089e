import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The privacy pane: whether new conversations start Private, the hide-list editor, and how Orvik protects
// the user's data.
SettingsForm {
    id: form
    objectName: "privacySettings"

    component Plain: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.body
        color: Theme.text
    }

    FormSection {
        header: SettingsWords.newConversations
        Switch {
            objectName: "newChatsPrivate"
            Layout.fillWidth: true
            text: SettingsWords.newChatsPrivate
            checked: SettingsState.preferences.newChatsPrivate
            onToggled: SettingsState.preferences.newChatsPrivate = checked
        }
        Note {
            text: SettingsWords.privateNote
        }
    }

    HideListEditor {}

    FormSection {
        header: SettingsWords.howProtected
        Plain { text: SettingsWords.encrypted }
        Plain { text: SettingsWords.privateLocal }
        Plain {
            text: SettingsWords.lockedChats
        }
        Plain {
            text: SettingsWords.detection
        }
        Plain { text: SettingsWords.noAnalytics }
    }

    FormSection {
        header: SettingsWords.goodToKnow
        Note {
            text: SettingsWords.detectionLimits
        }
    }
}
