import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Chat

// The conversation page: header row, rule, message list, attachment strip, attachment progress and
// composer, top to bottom. It owns the draft (in ChatPage), so switching chats keeps it and leaving the
// page drops it, and it keeps the keyboard focus in the composer.
Rectangle {
    id: chatView
    objectName: "chatView"
    color: Theme.background
    clip: true

    ChatPage {
        id: chat
        objectName: "chatPage"
        model: AppModel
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
            Item { Layout.fillWidth: true; implicitHeight: 22 }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hairline
        }

        MessageList {
            id: messages
            Layout.fillWidth: true
            Layout.fillHeight: true
            chat: chat
            onClickedInside: chatView.focusComposer()
        }

        AttachmentStrip {
            Layout.fillWidth: true
            chat: chat
            onPreviewRequested: (id) => AppModel.openAttachmentPreview(id)
        }

        RowLayout {
            objectName: "attachProgress"
            visible: AppModel.attachStatus !== null
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 4
            spacing: 8
            BusyIndicator { running: parent.visible; implicitWidth: 16; implicitHeight: 16 }
            Text {
                objectName: "attachStatus"
                text: AppModel.attachStatus !== null ? AppModel.attachStatus : ""
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "attachStop"
                text: "Stop"
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                padding: 4
                onClicked: chat.stop()
            }
        }

        Composer {
            id: composer
            objectName: "composer"
            Layout.fillWidth: true
            chat: chat
        }
    }

    Component.onCompleted: focusComposer()
    Connections {
        target: AppModel
        function onSelectedIDChanged() { chatView.focusComposer() }
        function onComposerFocusTokenChanged() { chatView.focusComposer() }
        function onVoiceChatRequestTokenChanged() { if (!AppModel.voiceChatActive) chat.startVoiceChat() }
        function onDictationRequestTokenChanged() { if (!AppModel.isDictating) chat.toggleDictation() }
    }
}
