pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Chat

// The last part of an answer: its actions (read aloud, copy, save and, once stored, rating) and, on
// request, its sources.
Column {
    id: actions
    required property ChatPage chat
    // The list's rows and this answer's row there: the answer's text is read from them only when an
    // action is taken (MessageListModel.textAt).
    required property MessageListModel rows
    property int row: -1
    property bool speaking: false
    property var sources: []
    property int rating: 0
    property int messageIndex: -1   // -1: the live answer, which has no index yet
    property bool showSources: false
    spacing: 8

    function text() { return rows.textAt(row) }

    Row {
        objectName: "answerActions"
        spacing: 14
        IconButton {
            objectName: "readAloud"
            anchors.verticalCenter: parent.verticalCenter
            symbol: actions.speaking ? "stop.circle.fill" : "speaker.wave.2.circle"
            symbolSize: 22
            help: actions.speaking ? ChatWords.stopReading : ChatWords.readAloudHelp
            Accessible.name: actions.speaking ? ChatWords.stopReadingAloud : ChatWords.readAloud
            onClicked: actions.chat.toggleSpeak(actions.text())
        }
        IconButton {
            objectName: "copyAnswer"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "doc.on.doc"
            help: ChatWords.copyAnswer
            onClicked: actions.chat.copyAnswer(actions.text())
        }
        IconButton {
            objectName: "saveAnswer"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "square.and.arrow.up"
            help: ChatWords.saveAnswerHelp
            onClicked: actions.chat.exportAnswer(actions.text())
        }
        IconButton {
            objectName: "rateGood"
            visible: actions.messageIndex >= 0
            anchors.verticalCenter: parent.verticalCenter
            symbol: actions.rating === 1 ? "hand.thumbsup.fill" : "hand.thumbsup"
            tint: actions.rating === 1 ? Theme.accent : Theme.secondaryText
            help: ChatWords.goodAnswerHelp
            onClicked: actions.chat.rate(actions.messageIndex, 1)
        }
        IconButton {
            objectName: "ratePoor"
            visible: actions.messageIndex >= 0
            anchors.verticalCenter: parent.verticalCenter
            symbol: actions.rating === -1 ? "hand.thumbsdown.fill" : "hand.thumbsdown"
            tint: actions.rating === -1 ? Theme.warning : Theme.secondaryText
            help: ChatWords.poorAnswerHelp
            onClicked: actions.chat.rate(actions.messageIndex, -1)
        }
        AbstractButton {
            objectName: "sourcesToggle"
            visible: actions.sources.length > 0
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.StrongFocus
            Accessible.name: sourcesText.text
            onClicked: actions.showSources = !actions.showSources
            contentItem: Row {
                spacing: 4
                Icon { name: "doc.text"; size: Theme.callout; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: sourcesText
                    text: actions.chat.sourcesLabel(actions.sources.length)
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.secondaryText
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: actions.showSources ? "chevron.up" : "chevron.down"
                    size: Theme.caption2
                    color: Theme.secondaryText
                }
            }
            background: Item {}
        }
    }

    Flow {
        objectName: "sourcesGrid"
        visible: actions.showSources
        width: parent.width
        spacing: 6
        Repeater {
            model: actions.showSources ? actions.sources : []
            delegate: Button {
                id: sourceButton
                required property string modelData
                objectName: "sourceButton"
                width: Math.max(150, implicitWidth)
                padding: 4
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                text: "▤ " + actions.chat.sourceLabel(sourceButton.modelData)
                onClicked: actions.chat.openSource(sourceButton.modelData)
                contentItem: Text {
                    text: sourceButton.text
                    font: sourceButton.font
                    color: Theme.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                background: Rectangle {
                    radius: 5
                    color: sourceButton.down ? Theme.selection : Theme.card
                    border.color: sourceButton.visualFocus ? Theme.accent : Theme.edge
                }
            }
        }
    }
}
