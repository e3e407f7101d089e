pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Orvik
import Orvik.Chat

// The scrolling middle of the chat page: the open chat's messages, the progress rows and the live reply,
// in a column at most 680 wide. An answer is a row per part (MessageListModel), so only the parts in view
// are made, however long it grows. It follows the streamed reply and every new message to the end.
ListView {
    id: list
    objectName: "messageList"
    required property ChatPage chat
    signal clickedInside()
    // A reply was stored in the shown chat: its plain words.
    signal answered(string words)

    readonly property real columnWidth: Math.min(680, width - 48)

    clip: true
    topMargin: 22
    bottomMargin: 22
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: false
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    model: MessageListModel {
        id: messageRows
        objectName: "messageRows"
        model: ChatScreenState
        linkColour: Theme.accent
        onStreamed: list.followToEnd()
        onAnswered: (words) => list.answered(words)
        onMessageCountChanged: {
            list.following = true
            Qt.callLater(list.positionViewAtEnd)
        }
    }

    // Following the end lasts while rows are laid out after the change that asked for it, and stops when
    // the user scrolls.
    property bool following: false
    function followToEnd() {
        following = true
        Qt.callLater(list.scrollToEnd)
    }
    // Moves to the end the list knows of. Cheaper than positionViewAtEnd while a reply streams: that lays the
    // whole view out again whenever the newest row is not made yet, this only makes the rows scrolled into
    // view; the rows it makes change the content height, which follows again until the end is reached.
    function scrollToEnd() {
        contentY = Math.max(originY - topMargin, originY + contentHeight + bottomMargin - height)
    }
    onContentHeightChanged: if (following) Qt.callLater(list.scrollToEnd)
    onMovementStarted: following = false
    // Chips or a notice appearing under the list take its height from the bottom; a list that showed its
    // end keeps showing it, also after the user scrolled back down to it.
    onHeightChanged: if (following) Qt.callLater(list.scrollToEnd)
    onMovementEnded: following = contentY + height >= originY + contentHeight - 1

    // A row of an answer, named for whether the answer is still live.
    component AnswerRow: MessageRow {
        required property bool live
        required property int messageIndex
        answer: true
        author: ChatWords.fromAssistant
        objectName: live ? "liveAnswer" : "answer"
    }
    component BlockRow: AnswerRow {
        required property var block
    }

    delegate: DelegateChooser {
        role: "kind"
        DelegateChoice {
            roleValue: MessageListModel.UserMessage
            MessageRow {
                id: user
                required property var blocks
                objectName: "userBubble"
                author: ChatWords.fromYou
                UserBubble { width: user.contentWidth; chat: list.chat; blocks: user.blocks }
            }
        }
        DelegateChoice {
            roleValue: MessageListModel.Reasoning
            AnswerRow {
                id: thought
                required property string thoughtText
                required property int thoughtSeconds
                AnswerThought {
                    width: thought.contentWidth
                    chat: list.chat
                    text: thought.thoughtText
                    seconds: thought.thoughtSeconds
                }
            }
        }
        DelegateChoice {
            roleValue: MessageListModel.TextBlock
            DelegateChooser {
                role: "blockKind"
                DelegateChoice {
                    roleValue: RichTextModel.Paragraph
                    BlockRow { id: paragraph; RichParagraph { block: paragraph.block; chat: list.chat; maxWidth: paragraph.contentWidth } }
                }
                DelegateChoice {
                    roleValue: RichTextModel.Heading
                    BlockRow { id: heading; RichHeading { block: heading.block; chat: list.chat; maxWidth: heading.contentWidth } }
                }
                DelegateChoice {
                    roleValue: RichTextModel.List
                    BlockRow { id: bullets; RichList { block: bullets.block; chat: list.chat; maxWidth: bullets.contentWidth } }
                }
                DelegateChoice {
                    roleValue: RichTextModel.Code
                    BlockRow { id: code; RichCode { block: code.block; chat: list.chat; maxWidth: code.contentWidth } }
                }
                DelegateChoice {
                    roleValue: RichTextModel.Quote
                    BlockRow { id: quote; RichQuote { block: quote.block; chat: list.chat; maxWidth: quote.contentWidth } }
                }
                DelegateChoice {
                    roleValue: RichTextModel.Table
                    BlockRow { id: table; RichTable { block: table.block; chat: list.chat; maxWidth: table.contentWidth } }
                }
                DelegateChoice {
                    roleValue: RichTextModel.Rule
                    BlockRow { id: rule; RichRule { block: rule.block; chat: list.chat; maxWidth: rule.contentWidth } }
                }
            }
        }
        DelegateChoice {
            roleValue: MessageListModel.Actions
            AnswerRow {
                id: actions
                required property bool speaking
                required property var sources
                required property int rating
                AnswerActions {
                    width: actions.contentWidth
                    chat: list.chat
                    rows: messageRows
                    row: actions.index
                    speaking: actions.speaking
                    sources: actions.sources
                    rating: actions.rating
                    messageIndex: actions.messageIndex
                }
            }
        }
        DelegateChoice {
            roleValue: MessageListModel.Activity
            MessageRow {
                id: activity
                required property string label
                ActivityBubble { objectName: "activityRow"; label: activity.label }
            }
        }
        DelegateChoice {
            roleValue: MessageListModel.Thinking
            MessageRow {
                id: thinking
                required property string thinkingTail
                required property var startedAt
                ThinkingBubble {
                    objectName: "thinkingRow"
                    availableWidth: thinking.width
                    text: thinking.thinkingTail
                    startedAt: thinking.startedAt
                }
            }
        }
    }

    // A click into the list brings the focus back to the composer; the rows' own controls keep working.
    TapHandler {
        gesturePolicy: TapHandler.DragThreshold
        onTapped: list.clickedInside()
    }
}
