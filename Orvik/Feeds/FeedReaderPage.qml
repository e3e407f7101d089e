import QtQuick
import Orvik
import Orvik.Feeds

// The feed reader page: the feed column and its rule while the column is open, the article column and its
// rule, and the reader pane with the rest of the width.
Rectangle {
    id: page
    objectName: "feedReaderPage"
    color: Theme.background
    clip: true

    FeedReaderView {
        id: reader
        objectName: "feedReaderView"
        model: FeedsState
    }

    // The keys start in the leftmost column shown, one turn after the page came.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            if (reader.columnOpen) feedColumn.takeKeys()
            else articleColumn.takeKeys()
        }
    }

    Row {
        anchors.fill: parent
        FeedColumn {
            id: feedColumn
            visible: reader.columnOpen
            width: 210
            height: parent.height
            view: reader
            onArticlesAsked: {
                articleColumn.takeKeys()
                reader.enterArticles()
            }
        }
        Rectangle {
            visible: reader.columnOpen
            width: 1
            height: parent.height
            color: Theme.hairline
        }
        ArticleColumn {
            id: articleColumn
            // Narrower only where the window leaves the reader too little room.
            width: Math.max(220, Math.min(300, page.width - (reader.columnOpen ? 211 : 0) - 1 - 260))
            height: parent.height
            view: reader
            onFeedsAsked: feedColumn.takeKeys()
        }
        Rectangle {
            width: 1
            height: parent.height
            color: Theme.hairline
        }
        ReaderPane {
            width: Math.max(0, page.width - x)
            height: parent.height
            view: reader
        }
    }
}
