import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Chat

// The bottom row of the chat page: attach, the growing text field, dictation and the send control.
Item {
    id: composer
    objectName: "composer"
    required property ChatPage chat
    property alias field: field

    implicitHeight: card.height + 28

    readonly property real lineHeight: fieldMetrics.height

    FontMetrics {
        id: fieldMetrics
        font: field.font
    }

    Rectangle {
        id: card
        width: Math.min(composer.width, 840) - 48
        x: (composer.width - width) / 2
        y: 14
        height: row.implicitHeight + 12 + noteSpace
        radius: 14
        color: Theme.card
        border.color: Theme.hairline
        border.width: 1
        readonly property real noteSpace: note.visible ? note.height + 10 : 0

        // Why the draft is still here after Return: the chat has not finished answering.
        Text {
            id: note
            objectName: "composerNote"
            visible: text !== ""
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            anchors.topMargin: 10
            text: composer.chat.composerNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            anchors.topMargin: 6 + card.noteSpace
            anchors.bottomMargin: 6
            spacing: 10

            IconButton {
                objectName: "attachButton"
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 8
                symbol: "paperclip"
                symbolSize: Theme.title3
                help: ChatWords.attachHelp
                enabled: composer.chat.canAttach
                onClicked: composer.chat.attachFiles()
            }

            ScrollView {
                id: scroller
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                // One line up to eight, then it scrolls.
                Layout.preferredHeight: Math.min(field.implicitHeight,
                                                 composer.lineHeight * 8 + field.topPadding + field.bottomPadding)
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                PlainTextArea {
                    id: field
                    objectName: "composerField"
                    placeholderText: ChatWords.askPlaceholder
                    placeholderTextColor: Theme.secondaryText
                    wrapMode: TextEdit.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.title3
                    color: Theme.text
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.text
                    topPadding: 9
                    bottomPadding: 9
                    leftPadding: 0
                    rightPadding: 0
                    background: null
                    Accessible.name: ChatWords.message
                    Accessible.description: composer.chat.composerNote
                    text: composer.chat.draft
                    onTextChanged: if (composer.chat.draft !== text) composer.chat.draft = text

                    // Return sends, and so does Ctrl+Return when the send button is not there to take it
                    // (a refused send keeps the draft, and the composer says why); Shift+Return starts a
                    // new line.
                    function submit(event) {
                        if (event.modifiers & Qt.ShiftModifier) {
                            event.accepted = false
                            return
                        }
                        composer.chat.send()
                    }
                    Keys.onReturnPressed: (event) => submit(event)
                    Keys.onEnterPressed: (event) => submit(event)
                }
            }

            DisabledTip {
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 8
                control: dictationButton
                tip: composer.chat.dictationUnavailable

                IconButton {
                    id: dictationButton
                    objectName: "dictationButton"
                    anchors.fill: parent
                    enabled: composer.chat.canDictate
                    symbol: composer.chat.isDictating ? "mic.fill" : "mic"
                    symbolSize: Theme.title3
                    tint: composer.chat.isDictating ? Theme.accent : Theme.secondaryText
                    help: composer.chat.isDictating
                          ? ChatWords.stopListening
                          : ChatWords.dictateHelp
                    Accessible.name: composer.chat.isDictating ? ChatWords.stopDictation : ChatWords.startDictation
                    onClicked: composer.chat.toggleDictation()
                }
            }

            DisabledTip {
                Layout.alignment: Qt.AlignBottom
                control: sendControl
                tip: composer.chat.dictationUnavailable

                SendCircle {
                    id: sendControl
                    objectName: "sendControl"
                    anchors.fill: parent
                    readonly property string state_: composer.chat.sendControl
                    // A voice conversation listens with the recogniser; send and stop always work.
                    enabled: state_ !== "voice" || composer.chat.canDictate
                    symbol: state_ === "stop" ? "stop.fill"
                            : state_ === "send" ? "arrow.up"
                            : composer.chat.voiceChatActive ? "stop.fill" : "waveform"
                    help: state_ === "stop" ? ChatWords.stop
                          : state_ === "send" ? ""
                          : composer.chat.voiceChatActive ? ChatWords.endVoiceHelp
                          : ChatWords.voiceHelp
                    Accessible.name: state_ === "stop" ? ChatWords.stop
                                     : state_ === "send" ? ChatWords.send
                                     : composer.chat.voiceChatActive ? ChatWords.endVoice : ChatWords.startVoice
                    onClicked: {
                        if (state_ === "stop") composer.chat.stop()
                        else if (state_ === "send") composer.chat.send()
                        else if (composer.chat.voiceChatActive) composer.chat.stopVoiceChat()
                        else composer.chat.startVoiceChat()
                    }
                }
            }
        }
    }

    Shortcut {
        objectName: "sendShortcut"
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: composer.chat.sendControl === "send"
        onActivated: composer.chat.send()
    }
}
