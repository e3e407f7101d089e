pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The API keys part of the assistant pane: one row per cloud provider, and the local model server's
// status. Keys go only to the keychain; none is ever shown.
SettingsForm {
    id: form
    objectName: "keysSettings"

    KeyRows { id: keyRows; model: SettingsState }
    ModelRows { id: server; model: SettingsState }
    Component.onCompleted: server.refresh()

    FormSection {
        Note {
            text: SettingsWords.keysNote
        }
    }

    Repeater {
        model: keyRows.providers
        KeyRow {
            required property var modelData
            kind: modelData.kind
            header: modelData.title
            keyPage: modelData.keyPage
            rows: keyRows
        }
    }

    FormSection {
        header: SettingsWords.localModels
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: ModelsState.ollamaRunning ? SettingsWords.serverRunningMark : SettingsWords.serverStoppedMark
                textFormat: Text.PlainText
                font.pixelSize: Theme.body
                font.weight: Font.Bold
                color: ModelsState.ollamaRunning ? Theme.green : Theme.secondaryText
                Accessible.ignored: true
            }
            Text {
                objectName: "serverStatus"
                Layout.fillWidth: true
                text: server.serverStatus(ModelsState.ollamaRunning, ModelsState.ollamaModels.length)
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
            }
            Button {
                objectName: "refreshServer"
                text: SettingsWords.refresh
                onClicked: server.refresh()
            }
            LinkText {
                objectName: "getOllama"
                visible: !ModelsState.ollamaRunning
                text: SettingsWords.getOllama
                url: "https://ollama.com/download"
                size: Theme.body
            }
        }
    }
}
