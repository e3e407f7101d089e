pragma ComponentBehavior: Bound

import QtQuick
import Qt.labs.qmlmodels
import Orvik
import Orvik.Chat

// The message list's rows, one delegate for each kind of row (MessageListModel). The list loads them from
// this file when it first has a row.
DelegateChooser {
    id: delegates
    required property MessageList list
    required property MessageListModel rows
    role: "kind"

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

    DelegateChoice {
        roleValue: MessageListModel.UserMessage
        MessageRow {
            id: user
            required property var blocks
            objectName: "userBubble"
            author: ChatWords.fromYou
            UserBubble { width: user.contentWidth; chat: delegates.list.chat; blocks: user.blocks }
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
                chat: delegates.list.chat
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
                BlockRow { id: paragraph; RichParagraph { block: paragraph.block; chat: delegates.list.chat; maxWidth: paragraph.contentWidth } }
            }
            DelegateChoice {
                roleValue: RichTextModel.Heading
                BlockRow { id: heading; RichHeading { block: heading.block; chat: delegates.list.chat; maxWidth: heading.contentWidth } }
            }
            DelegateChoice {
                roleValue: RichTextModel.List
                BlockRow { id: bullets; RichList { block: bullets.block; chat: delegates.list.chat; maxWidth: bullets.contentWidth } }
            }
            DelegateChoice {
                roleValue: RichTextModel.Code
                BlockRow { id: code; RichCode { block: code.block; chat: delegates.list.chat; maxWidth: code.contentWidth } }
            }
            DelegateChoice {
                roleValue: RichTextModel.Quote
                BlockRow { id: quote; RichQuote { block: quote.block; chat: delegates.list.chat; maxWidth: quote.contentWidth } }
            }
            DelegateChoice {
                roleValue: RichTextModel.Table
                BlockRow { id: table; RichTable { block: table.block; chat: delegates.list.chat; maxWidth: table.contentWidth } }
            }
            DelegateChoice {
                roleValue: RichTextModel.Rule
                BlockRow { id: rule; RichRule { block: rule.block; chat: delegates.list.chat; maxWidth: rule.contentWidth } }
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
                chat: delegates.list.chat
                rows: delegates.rows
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
