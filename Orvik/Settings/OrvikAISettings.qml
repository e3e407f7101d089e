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

    Row {
        objectName: "assistantParts"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 10
        Repeater {
            model: pane.parts
            Button {
                id: segment
                required property string modelData
                required property int index
                objectName: "segment-" + modelData
                text: modelData
                checkable: true
                checked: pane.part === modelData
                onClicked: pane.part = modelData
                Accessible.role: Accessible.PageTab
                contentItem: Text {
                    text: segment.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: segment.checked ? Theme.accentText : Theme.text
                }
                background: Rectangle {
                    implicitWidth: 96
                    implicitHeight: 26
                    radius: 6
                    color: segment.checked ? Theme.accent : Theme.panel
                    // On the accent's fill the ring takes the page's colour, which the accent stands out from.
                    border.color: segment.visualFocus ? (segment.checked ? Theme.background : Theme.accent) : Theme.hairline
                    border.width: segment.visualFocus ? 2 : 1
                }
            }
        }
    }

    Loader {
        objectName: "assistantPart"
        Layout.fillWidth: true
        Layout.fillHeight: true
        sourceComponent: pane.part === SettingsWords.partKeys ? keysPart
                       : pane.part === SettingsWords.partVoice ? voicePart : modelsPart
    }

    Component { id: modelsPart; ModelsSettings {} }
    Component { id: keysPart; KeysSettings {} }
    Component { id: voicePart; NotBuiltPane { title: SettingsWords.partVoice } }
}
