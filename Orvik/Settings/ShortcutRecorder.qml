import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// A labelled row that records one of the global shortcuts ("global" or "voice") by pressing it, with a
// button that clears it, and below it the reason a key press or the shortcut itself was refused.
ColumnLayout {
    id: control
    property alias which: recorder.which
    property alias recorder: recorder
    property alias label: caption.text

    Layout.fillWidth: true
    spacing: 4

    ShortcutRecorderState {
        id: recorder
        model: SettingsState
    }
    Component.onDestruction: recorder.stop()

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            id: caption
            Layout.fillWidth: true
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
        }
        Button {
            objectName: "recordShortcut"
            Layout.preferredWidth: Math.max(190, implicitWidth)
            Accessible.name: caption.text + ": " + recorder.buttonText(recorder.recording, recorder.display)
            contentItem: Text {
                horizontalAlignment: Text.AlignHCenter
                text: recorder.buttonText(recorder.recording, recorder.display)
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
            }
            onClicked: recorder.recording ? recorder.stop() : recorder.start()
        }
        Button {
            objectName: "clearShortcut"
            visible: recorder.display !== "" && !recorder.recording
            text: SettingsWords.clearShortcut
            onClicked: recorder.clear()
        }
    }
    Text {
        objectName: "shortcutRefusal"
        Layout.fillWidth: true
        visible: text !== ""
        text: recorder.refusal !== "" ? recorder.refusal : recorder.registrationRefusal
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignRight
        color: Theme.warning
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
    }
}
