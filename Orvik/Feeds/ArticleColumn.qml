pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Feeds

// The article column: the header with the feed column's button, the list's title, the order, the activity
// indicator, refresh and mark-these-read; the feed reader's notice line; and the articles of the chosen
// list. The list takes the keys as a whole: Up and Down select and mark read, Left and Shift+Tab go back to
// the feed column while it shows, the Menu key opens the selected article's menu.
Item {
    id: column
    required property FeedReaderView view
    signal feedsAsked()

    function takeKeys() { list.forceActiveFocus() }

    Column {
        id: head
        width: parent.width
        Item {
            width: parent.width
            height: 34 + headerRow.height + 8
            Row {
                id: headerRow
                x: 14
                y: 34
                width: parent.width - 28
                spacing: 6
                IconButton {
                    id: columnButton
                    objectName: "feedColumnButton"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "sidebar.left"
                    help: column.view.columnOpen ? FeedWords.hideColumn : FeedWords.showColumn
                    onClicked: column.view.columnOpen = !column.view.columnOpen
                }
                Text {
                    objectName: "articleHeaderTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x - tools.width - 6
                    text: column.view.headerTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    font.family: Theme.titleFont
                    font.weight: Theme.titleWeight
                    font.pixelSize: 18
                    color: Theme.text
                }
                Row {
                    id: tools
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    IconButton {
                        id: sortButton
                        objectName: "feedSortButton"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "arrow.up.arrow.down"
                        help: column.view.sortHelp
                        onClicked: sortMenu.popup(sortButton, 0, sortButton.height)
                        Keys.onDownPressed: sortMenu.popup(sortButton, 0, sortButton.height)
                        FittedMenu {
                            id: sortMenu
                            MenuLead { text: FeedWords.sortBy }
                            Repeater {
                                model: column.view.sortTitles
                                delegate: SymbolMenuItem {
                                    required property string modelData
                                    required property int index
                                    objectName: "feedSort_" + index
                                    text: modelData
                                    symbol: column.view.sortIndex === index ? "checkmark" : ""
                                    onTriggered: column.view.sortIndex = index
                                }
                            }
                        }
                    }
                    BusyIndicator {
                        objectName: "feedsBusy"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: column.view.busy
                        running: visible
                        width: 16
                        height: 16
                        padding: 0
                    }
                    IconButton {
                        objectName: "refreshAllButton"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "arrow.clockwise"
                        help: FeedWords.refreshAll
                        enabled: !column.view.busy && column.view.feedCount > 0
                        onClicked: column.view.refreshAll()
                    }
                    IconButton {
                        objectName: "markShownReadButton"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "checkmark.circle"
                        help: FeedWords.markShownRead
                        enabled: list.count > 0
                        onClicked: column.view.markShownRead()
                    }
                }
            }
        }
        Rectangle {
            objectName: "feedMessageLine"
            visible: column.view.message !== ""
            width: parent.width
            height: visible ? messageRow.height + 16 : 0
            color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.12)
            Row {
                id: messageRow
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 6
                Icon {
                    name: "exclamationmark.triangle.fill"
                    size: Theme.caption
                    color: Theme.warning
                }
                TextEdit {
                    objectName: "feedMessage"
                    width: parent.width - x - closeMessage.width - 6
                    text: column.view.message
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.text
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                IconButton {
                    id: closeMessage
                    objectName: "closeFeedMessage"
                    symbol: "xmark"
                    symbolSize: Theme.caption
                    help: FeedWords.closeMessage
                    onClicked: column.view.closeMessage()
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.hairline
        }
    }

    ListView {
        id: list
        objectName: "articleList"
        anchors.top: head.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: column.view.articles
        activeFocusOnTab: true
        keyNavigationEnabled: false
        currentIndex: -1
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: FeedWords.articleListName
        ScrollBar.vertical: ScrollBar {}
        delegate: ArticleRow {
            id: articleRow
            width: ListView.view.width
            view: column.view
            onChosen: list.forceActiveFocus()
            onMenuAsked: articleMenu.openFor(articleRow)
        }
        ArticleMenu {
            id: articleMenu
            view: column.view
        }

        Keys.onUpPressed: column.view.moveArticle(-1)
        Keys.onDownPressed: column.view.moveArticle(1)
        Keys.onLeftPressed: if (column.view.columnOpen) column.feedsAsked()
        // Shift+Tab goes back to the feed column while it shows, else along the window's focus chain; plain
        // Tab always goes along the chain.
        function back(event: KeyEvent) {
            if (column.view.columnOpen) column.feedsAsked()
            else event.accepted = false
        }
        Keys.onBacktabPressed: event => list.back(event)
        Keys.onTabPressed: event => {
            if (event.modifiers & Qt.ShiftModifier) list.back(event)
            else event.accepted = false
        }
        Keys.onMenuPressed: {
            const row = column.view.selectedRow()
            const shown = row >= 0 ? list.itemAtIndex(row) : null
            if (shown) (shown as ArticleRow).openMenu()
        }
        Connections {
            target: column.view
            function onSelectionMoved(row: int) { list.positionViewAtIndex(row, ListView.Contain) }
        }

        // While the list has the keys, a bar in the accent colour runs down its leading edge.
        Rectangle {
            objectName: "articleFocusBar"
            parent: list
            width: 2
            height: list.height
            z: 2
            color: list.activeFocus ? Theme.accent : "transparent"
        }

        Text {
            objectName: "articlesEmptyLine"
            visible: column.view.emptyLine !== ""
            x: 16
            y: 16
            width: parent.width - 32
            text: column.view.emptyLine === "" ? "" : FeedWords[column.view.emptyLine]
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
    }
}
