import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Chat

// The conversation page: header row, rule, strips, message list, notices, attachment strip, attachment
// progress and composer, top to bottom. It owns the draft (in ChatPage), so switching chats keeps it and
// leaving the page drops it, and it keeps the keyboard focus in the composer.
Rectangle {
    id: chatView
    objectName: "chatView"
    color: Theme.background
    clip: true
    // The window's own state; the header shows only with it, not when the page is shown on its own.
    property ContentView view: null
    // Esc anywhere on the page ends a voice conversation, as its start notice says; a sheet open above the
    // page takes its Esc first.
    Keys.onEscapePressed: event => {
        if (chat.voiceChatActive) chat.stopVoiceChat()
        else event.accepted = false
    }

    ChatPage {
        id: chat
        objectName: "chatPage"
        model: ChatScreenState
    }

    // The focus lands in the composer on the next turn of the event loop, also when it was there already.
    function focusComposer() {
        composer.field.focus = false
        Qt.callLater(() => composer.field.forceActiveFocus())
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The header's items come with the chat header; the row keeps its place and padding.
        RowLayout {
            objectName: "chatHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 34
            Layout.bottomMargin: 10
            spacing: 10
            Loader {
                Layout.fillWidth: true
                active: chatView.view !== null
                sourceComponent: ChatHeader {}
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hairline
        }

        // Layouts inside a layout fill its height unless told otherwise.
        ChatStrips { Layout.fillWidth: true; Layout.fillHeight: false }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            MessageList {
                id: messages
                anchors.fill: parent
                chat: chat
                onClickedInside: chatView.focusComposer()
                onAnswered: (words) => answerAnnouncement.tell(words)
            }
            Announcement {
                id: answerAnnouncement
                objectName: "answerAnnouncement"
            }
            Announcement {
                id: noticeAnnouncement
                objectName: "noticeAnnouncement"
            }

            // An open chat without messages greets the user; a suggestion only fills the composer.
            Flickable {
                id: greetingArea
                visible: messages.count === 0
                anchors.fill: parent
                contentWidth: width
                contentHeight: greeting.implicitHeight + 120
                clip: true
                EmptyState {
                    id: greeting
                    width: Math.max(0, Math.min(560, greetingArea.width - 48))
                    x: (greetingArea.width - width) / 2
                    y: 60
                    onSuggestionChosen: (text) => { chat.draft = text; chatView.focusComposer() }
                }
            }
        }

        NoticeStack {
            Layout.fillWidth: true
            Layout.fillHeight: false
            onAppeared: (text) => noticeAnnouncement.tell(text)
        }

        AttachmentStrip {
            Layout.fillWidth: true
            chat: chat
            onPreviewRequested: (id) => ChatsState.openAttachmentPreview(id)
        }

        RowLayout {
            objectName: "attachProgress"
            visible: ChatsState.attachStatus !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 4
            spacing: 8
            BusyIndicator { running: parent.visible; implicitWidth: 16; implicitHeight: 16 }
            Text {
                objectName: "attachStatus"
                text: ChatsState.attachStatus
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "attachStop"
                text: ChatWords.stop
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                padding: 4
                onClicked: chat.stop()
            }
        }

        Composer {
            id: composer
            objectName: "composer"
            TourAnchor.name: "composer"
            Layout.fillWidth: true
            chat: chat
        }
    }

    Component.onCompleted: focusComposer()
    Connections {
        target: AppModel
        function onSelectedIDChanged() { chatView.focusComposer() }
        function onComposerFocusTokenChanged() { chatView.focusComposer() }
    }
}
