import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Settings

// Records one of the global shortcuts ("global" or "voice") by pressing it, with a button that clears it
// and the reason a key press was refused.
Row {
    id: control
    property alias which: recorder.which
    property alias recorder: recorder

    spacing: 8

    ShortcutRecorderState {
        id: recorder
        model: SettingsState
    }
    Component.onDestruction: recorder.stop()

    Button {
        objectName: "recordShortcut"
        anchors.verticalCenter: parent.verticalCenter
        contentItem: Text {
            width: Math.max(170, implicitWidth)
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
        anchors.verticalCenter: parent.verticalCenter
        onClicked: recorder.clear()
    }
    Text {
        objectName: "shortcutRefusal"
        visible: text !== ""
        text: recorder.refusal !== "" ? recorder.refusal : recorder.registrationRefusal
        textFormat: Text.PlainText
        color: Theme.warning
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        anchors.verticalCenter: parent.verticalCenter
    }
}
