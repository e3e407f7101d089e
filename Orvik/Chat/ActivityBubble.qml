import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Chat

// A progress row of the message list: the assistant mark, a small spinner and a sentence.
Row {
    id: activity
    property string label
    spacing: 12
    Accessible.role: Accessible.StatusBar
    Accessible.name: label

    AssistantMark { anchors.verticalCenter: parent.verticalCenter }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        BusyIndicator {
            running: true
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "activityLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: activity.label
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.secondaryText
        }
    }
}
