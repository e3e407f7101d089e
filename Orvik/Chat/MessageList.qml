import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Chat

// The scrolling middle of the chat page: the open chat's messages, the progress rows and the live reply,
// in a column at most 680 wide. It follows the streamed reply and every new message to the end.
ListView {
    id: list
    objectName: "messageList"
    required property ChatPage chat
    signal clickedInside()

    readonly property real columnWidth: Math.min(680, width - 48)

    clip: true
    spacing: 22
    topMargin: 22
    bottomMargin: 22
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: false
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    model: MessageListModel {
        id: rows
        objectName: "messageRows"
        model: AppModel
        linkColour: Theme.accent
        onStreamed: list.followToEnd()
        onMessageCountChanged: list.followToEnd()
    }

    // Following the end lasts while rows are laid out after the change that asked for it, and stops when
    // the user scrolls.
    property bool following: false
    function followToEnd() {
        following = true
        Qt.callLater(list.positionViewAtEnd)
    }
    onContentHeightChanged: if (following) Qt.callLater(list.positionViewAtEnd)
    onMovementStarted: following = false
    // Chips or a notice appearing under the list take its height from the bottom; a list that showed its
    // end keeps showing it, also after the user scrolled back down to it.
    onHeightChanged: if (following) Qt.callLater(list.positionViewAtEnd)
    onMovementEnded: following = contentY + height >= originY + contentHeight - 1

    delegate: Item {
        id: row
        required property int index
        required property string kind
        required property string role
        required property string text
        required property var blocks
        required property var sources
        required property bool hasThought
        required property string thoughtText
        required property int thoughtSeconds
        required property int rating
        required property int messageIndex
        required property string label
        required property var startedAt
        required property string thinkingTail

        x: (list.width - list.columnWidth) / 2
        width: list.columnWidth
        height: loader.item ? loader.item.implicitHeight || loader.item.height : 0

        Loader {
            id: loader
            width: parent.width
            sourceComponent: row.kind === "activity" ? activity : row.kind === "thinking" ? thinking : message
        }
        Component {
            id: message
            MessageBubble {
                objectName: row.kind === "live" ? "liveBubble" : (row.role === "user" ? "userBubble" : "answerBubble")
                width: row.width
                chat: list.chat
                role: row.role
                text: row.text
                blocks: row.blocks
                sources: row.sources
                hasThought: row.hasThought
                thoughtText: row.thoughtText
                thoughtSeconds: row.thoughtSeconds
                rating: row.rating
                messageIndex: row.messageIndex
            }
        }
        Component {
            id: activity
            ActivityBubble {
                objectName: "activityRow"
                label: row.label
            }
        }
        Component {
            id: thinking
            ThinkingBubble {
                objectName: "thinkingRow"
                availableWidth: row.width
                text: row.thinkingTail
                startedAt: row.startedAt
            }
        }
    }

    // A click into the list brings the focus back to the composer; the rows' own controls keep working.
    TapHandler {
        gesturePolicy: TapHandler.DragThreshold
        onTapped: list.clickedInside()
    }
}
