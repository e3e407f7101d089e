import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Chat

// One message: the user's as a tinted bubble at the right; any other as an answer beside the assistant
// mark with its folded reasoning, the rendered text, its actions and, on request, its sources.
Item {
    id: bubble
    objectName: role === "user" ? "userBubble" : "answerBubble"
    required property ChatPage chat
    property string role: "assistant"
    property string text
    property var blocks: []
    property var sources: []
    property bool hasThought: false
    property string thoughtText
    property int thoughtSeconds: 0
    property int rating: 0
    property int messageIndex: -1   // -1: the live answer, which has no chat and no index
    property bool showSources: false
    property bool showThought: false

    readonly property bool speaking: AppModel.speakingText === text
    implicitHeight: role === "user" ? userRow.height : answerRow.height

    // The user's message.
    Item {
        id: userRow
        visible: bubble.role === "user"
        width: bubble.width
        height: visible ? userBox.height : 0
        Rectangle {
            id: userBox
            anchors.right: parent.right
            width: userText.width + 28
            height: userText.height + 20
            radius: 14
            color: Theme.userBubble
            RichText {
                id: userText
                x: 14
                y: 10
                chat: bubble.chat
                blocks: bubble.role === "user" ? bubble.blocks : []
                fillsWidth: false
                maxWidth: Math.max(40, bubble.width - 80 - 28)
            }
        }
    }

    // An answer.
    Row {
        id: answerRow
        visible: bubble.role !== "user"
        width: bubble.width
        height: visible ? answerColumn.height : 0
        spacing: 12

        AssistantMark {}

        Column {
            id: answerColumn
            width: bubble.width - 28 - 12 - 20
            spacing: 8

            AbstractButton {
                objectName: "thoughtDisclosure"
                visible: bubble.hasThought
                focusPolicy: Qt.StrongFocus
                Accessible.name: thoughtLabel.text
                onClicked: bubble.showThought = !bubble.showThought
                contentItem: Row {
                    spacing: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: bubble.showThought ? "chevron.down" : "chevron.right"
                        size: Theme.caption2
                        color: Theme.secondaryText
                    }
                    Text {
                        id: thoughtLabel
                        objectName: "thoughtLabel"
                        text: bubble.chat.thoughtLabel(bubble.thoughtSeconds)
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.secondaryText
                    }
                }
                background: Item {}
            }

            Rectangle {
                visible: bubble.hasThought && bubble.showThought
                width: parent.width
                height: visible ? thoughtBody.implicitHeight + 20 : 0
                radius: 8
                color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.7)
                TextEdit {
                    id: thoughtBody
                    objectName: "thoughtText"
                    x: 10
                    y: 10
                    width: parent.width - 20
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    text: bubble.thoughtText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.secondaryText
                    selectionColor: Theme.selection
                }
            }

            RichText {
                objectName: "answerText"
                chat: bubble.chat
                blocks: bubble.role !== "user" ? bubble.blocks : []
                fillsWidth: true
                maxWidth: answerColumn.width
            }

            Row {
                objectName: "answerActions"
                spacing: 14
                IconButton {
                    objectName: "readAloud"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: bubble.speaking ? "stop.circle.fill" : "speaker.wave.2.circle"
                    symbolSize: 22
                    help: bubble.speaking ? "Stop reading" : "Read this aloud, using this computer’s voice"
                    Accessible.name: bubble.speaking ? "Stop reading aloud" : "Read aloud"
                    onClicked: bubble.chat.toggleSpeak(bubble.text)
                }
                IconButton {
                    objectName: "copyAnswer"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "doc.on.doc"
                    help: "Copy this answer"
                    onClicked: bubble.chat.copyAnswer(bubble.text)
                }
                IconButton {
                    objectName: "saveAnswer"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "square.and.arrow.up"
                    help: "Save this answer as a file: PDF, Word, text and more"
                    onClicked: bubble.chat.exportAnswer(bubble.text)
                }
                IconButton {
                    objectName: "rateGood"
                    visible: bubble.messageIndex >= 0
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: bubble.rating === 1 ? "hand.thumbsup.fill" : "hand.thumbsup"
                    tint: bubble.rating === 1 ? Theme.accent : Theme.secondaryText
                    help: "Good answer. Only you see this; it stays on this computer and is never sent anywhere."
                    onClicked: bubble.chat.rate(bubble.messageIndex, 1)
                }
                IconButton {
                    objectName: "ratePoor"
                    visible: bubble.messageIndex >= 0
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: bubble.rating === -1 ? "hand.thumbsdown.fill" : "hand.thumbsdown"
                    tint: bubble.rating === -1 ? Theme.warning : Theme.secondaryText
                    help: "Poor answer. Only you see this; it stays on this computer and is never sent anywhere."
                    onClicked: bubble.chat.rate(bubble.messageIndex, -1)
                }
                AbstractButton {
                    objectName: "sourcesToggle"
                    visible: bubble.sources.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: sourcesText.text
                    onClicked: bubble.showSources = !bubble.showSources
                    contentItem: Row {
                        spacing: 4
                        Icon { name: "doc.text"; size: Theme.callout; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            id: sourcesText
                            text: bubble.chat.sourcesLabel(bubble.sources.length)
                            textFormat: Text.PlainText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.callout
                            color: Theme.secondaryText
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: bubble.showSources ? "chevron.up" : "chevron.down"
                            size: Theme.caption2
                            color: Theme.secondaryText
                        }
                    }
                    background: Item {}
                }
            }

            Flow {
                objectName: "sourcesGrid"
                visible: bubble.showSources
                width: parent.width
                spacing: 6
                Repeater {
                    model: bubble.showSources ? bubble.sources : []
                    delegate: Button {
                        required property string modelData
                        objectName: "sourceButton"
                        width: Math.max(150, implicitWidth)
                        padding: 4
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        text: "▤ " + bubble.chat.sourceLabel(modelData)
                        onClicked: bubble.chat.openSource(modelData)
                        contentItem: Text {
                            text: parent.text
                            font: parent.font
                            color: Theme.text
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        background: Rectangle {
                            radius: 5
                            color: parent.down ? Theme.selection : Theme.card
                            border.color: parent.visualFocus ? Theme.accent : Theme.hairline
                        }
                    }
                }
            }
        }
    }
}
