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

    KeyRows { id: keyRows; model: AppModel }
    ModelRows { id: server; model: AppModel }
    Component.onCompleted: server.refresh()

    FormSection {
        Note {
            text: "Keys are stored in this computer’s Keychain, never in a file, and are only sent to the provider they belong to."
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
        header: "Local models"
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: AppModel.ollamaRunning ? "✓" : "✕"
                textFormat: Text.PlainText
                font.pixelSize: Theme.body
                font.weight: Font.Bold
                color: AppModel.ollamaRunning ? Theme.green : Theme.secondaryText
                Accessible.ignored: true
            }
            Text {
                objectName: "serverStatus"
                Layout.fillWidth: true
                text: AppModel.ollamaRunning ? "Ollama is running (" + AppModel.ollamaModels.length + " models)"
                                             : "Ollama isn’t running"
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
            }
            Button {
                objectName: "refreshServer"
                text: "Refresh"
                onClicked: server.refresh()
            }
            LinkText {
                objectName: "getOllama"
                visible: !AppModel.ollamaRunning
                text: "Get Ollama"
                url: "https://ollama.com/download"
                size: Theme.body
            }
        }
    }
}
