import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Chat

// The live row before the first answer text: the thinking timer (redrawn every second) and the end of
// the reasoning so far.
Row {
    id: thinking
    property string text        // the last 1600 characters of the reasoning
    property var startedAt: null
    property real availableWidth: 600
    spacing: 12
    Accessible.role: Accessible.StatusBar
    Accessible.name: ChatWords.thinkingStatus

    property int seconds: 0
    function recount() {
        const start = thinking.startedAt ? thinking.startedAt.getTime() : Date.now()
        thinking.seconds = Math.max(0, Math.floor((Date.now() - start) / 1000))
    }
    onStartedAtChanged: recount()
    Component.onCompleted: recount()
    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: thinking.recount()
    }

    AssistantMark {}
    Column {
        width: thinking.availableWidth - 40
        spacing: 8
        Row {
            spacing: 8
            BusyIndicator {
                running: true
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "thinkingTimer"
                anchors.verticalCenter: parent.verticalCenter
                text: ChatWords.thinkingFor.arg(thinking.seconds)
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.secondaryText
            }
        }
        Rectangle {
            visible: thinking.text.length > 0
            width: parent.width
            height: reasoning.implicitHeight + 20
            radius: 8
            color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.7)
            Text {
                id: reasoning
                objectName: "thinkingText"
                x: 10
                y: 10
                width: parent.width - 20
                text: thinking.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.secondaryText
            }
        }
    }
}
