import QtQuick
import Orvik
import Orvik.Chat

// A user's message: its text on a tinted bubble at the right.
Item {
    id: bubble
    required property ChatPage chat
    // The message list's RichTextModel of the message.
    property var blocks: []
    height: box.height

    Rectangle {
        id: box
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
            blocks: bubble.blocks
            fillsWidth: false
            maxWidth: Math.max(40, bubble.width - 80 - 28)
        }
    }
}
