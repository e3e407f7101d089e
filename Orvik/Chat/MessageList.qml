pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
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

    // The rows' delegates are loaded from their file with the first row, so that a page with no chat
    // open compiles none of them.
    function makeDelegates() {
        if (list.delegate || messageRows.rowCount() === 0)
            return
        const delegates = Qt.createComponent("MessageDelegates.qml")
        list.delegate = delegates.createObject(list, { list: list, rows: messageRows })
        if (!list.delegate)
            console.warn(delegates.errorString())
        // The end asked for before there were rows to show it.
        if (list.following)
            Qt.callLater(list.positionViewAtEnd)
    }
    // Once the model has told every view of its new rows: a view given its delegate while the model tells
    // would take them twice.
    Connections {
        target: messageRows
        function onRowsInserted() { Qt.callLater(list.makeDelegates) }
        function onModelReset() { Qt.callLater(list.makeDelegates) }
    }
    Component.onCompleted: makeDelegates()

    // A click into the list brings the focus back to the composer; the rows' own controls keep working.
    TapHandler {
        gesturePolicy: TapHandler.DragThreshold
        onTapped: list.clickedInside()
    }
}
