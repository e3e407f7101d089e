pragma ComponentBehavior: Bound
import QtQuick
import Qt.labs.qmlmodels
import Orvik

// Markdown drawn as a column of blocks (RichBlock), each by the delegate of its kind. A user's message is
// drawn so; an answer's blocks are rows of the message list.
Column {
    id: rich
    objectName: "richText"
    // What opens the links of the text: anything with openLink(url) (ChatPage, the Library reader).
    required property QtObject chat
    // The message list's RichTextModel of the text (only its changed blocks are drawn again), or [].
    property var blocks: []
    // true: as wide as `maxWidth`; false: only as wide as the text needs, never wider than `maxWidth`.
    property bool fillsWidth: true
    property real maxWidth: 600

    spacing: Theme.readingSize * 0.75
    width: fillsWidth ? maxWidth : undefined

    Repeater {
        model: rich.blocks
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: RichTextModel.Paragraph
                RichParagraph { chat: rich.chat; maxWidth: rich.maxWidth; fillsWidth: rich.fillsWidth }
            }
            DelegateChoice {
                roleValue: RichTextModel.Heading
                RichHeading { chat: rich.chat; maxWidth: rich.maxWidth; fillsWidth: rich.fillsWidth }
            }
            DelegateChoice {
                roleValue: RichTextModel.List
                RichList { chat: rich.chat; maxWidth: rich.maxWidth; fillsWidth: rich.fillsWidth }
            }
            DelegateChoice {
                roleValue: RichTextModel.Code
                RichCode { chat: rich.chat; maxWidth: rich.maxWidth; fillsWidth: rich.fillsWidth }
            }
            DelegateChoice {
                roleValue: RichTextModel.Quote
                RichQuote { chat: rich.chat; maxWidth: rich.maxWidth; fillsWidth: rich.fillsWidth }
            }
            DelegateChoice {
                roleValue: RichTextModel.Table
                RichTable { chat: rich.chat; maxWidth: rich.maxWidth; fillsWidth: rich.fillsWidth }
            }
            DelegateChoice {
                roleValue: RichTextModel.Rule
                RichRule { chat: rich.chat; maxWidth: rich.maxWidth; fillsWidth: rich.fillsWidth }
            }
        }
    }
}
