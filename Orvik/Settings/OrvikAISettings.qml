pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The assistant pane: a segmented control over its three parts, then the chosen part. Only the chosen
// part exists, so switching away discards what it held (a key typed but not saved included).
ColumnLayout {
    id: pane
    objectName: "orvikAISettings"
    // The chosen part, by its label; the models part whenever the pane is made.
    property string part: SettingsWords.partModels
    readonly property var parts: [SettingsWords.partModels, SettingsWords.partKeys, SettingsWords.partVoice]
    spacing: 0

    function showFirstPart() { part = parts[0] }

    Row {
        objectName: "assistantParts"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 10
        Repeater {
            model: pane.parts
            SegmentButton {
                required property string modelData
                objectName: "segment-" + modelData
                text: modelData
                checked: pane.part === modelData
                onClicked: pane.part = modelData
            }
        }
    }

    // Made from the parts' files: this file's components are bound to it, which a Loader cannot make.
    Loader {
        id: shownPart
        objectName: "assistantPart"
        Layout.fillWidth: true
        Layout.fillHeight: true
        source: pane.part === SettingsWords.partKeys ? "KeysSettings.qml"
              : pane.part === SettingsWords.partVoice ? "VoiceSettings.qml" : "ModelsSettings.qml"
    }
}
