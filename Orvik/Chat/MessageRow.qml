import QtQuick
import Orvik
import Orvik.Chat

// One row of the message list, in the list's centred column, below the space its gap asks for (none
// above the list's first row). An answer's rows hold their part beside the assistant mark, which the
// answer's first row shows.
Item {
    id: row
    required property int index
    required property int gap
    // An answer's part, beside the assistant mark.
    property bool answer: false
    readonly property real contentWidth: body.width
    default property alias content: body.data

    readonly property real columnWidth: (row.ListView.view as MessageList)?.columnWidth ?? 0
    // An answer's blocks are as far apart as the blocks of a user's message (RichText).
    readonly property real topSpace: index === 0 ? 0
                              : gap === MessageListModel.EntryGap ? 22
                              : gap === MessageListModel.BlockGap ? Theme.readingSize * 0.75 : 8
    x: ListView.view ? (ListView.view.width - columnWidth) / 2 : 0
    width: columnWidth
    height: topSpace + body.height

    // A screen reader meets each message as one group named by who wrote it, then its blocks in order; an
    // answer's later rows belong to the group its first row opened.
    property string author
    readonly property bool startsEntry: author.length > 0 && (!answer || gap === MessageListModel.EntryGap)
    Accessible.role: startsEntry ? Accessible.Grouping : Accessible.NoRole
    Accessible.name: startsEntry ? author : ""

    Loader {
        active: row.answer && row.gap === MessageListModel.EntryGap
        y: row.topSpace
        sourceComponent: AssistantMark {}
    }
    Column {
        id: body
        x: row.answer ? 40 : 0
        y: row.topSpace
        width: row.answer ? row.width - 60 : row.width
    }
}
