pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Feeds

// The feed column: the three fixed lists, the foldable list of followed feeds, the field that adds a feed
// and the notice about what adding contacts. The column takes the keys as a whole: Up and Down choose the
// list above or below, Tab, Right and Return go on to the articles, the Menu key opens a chosen feed's menu.
Item {
    id: column
    required property FeedReaderView view
    signal articlesAsked()

    function takeKeys() { keys.forceActiveFocus() }
    readonly property bool outlining: keys.activeFocus

    Item {
        id: keys
        objectName: "feedColumn"
        anchors.fill: parent
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: FeedWords.feedListName

        function enter(event: KeyEvent) {
            column.articlesAsked()
            event.accepted = true
        }
        Keys.onUpPressed: column.view.moveFilter(-1)
        Keys.onDownPressed: column.view.moveFilter(1)
        // Shift+Tab is the window's: it goes back along the focus chain.
        Keys.onTabPressed: event => {
            if (event.modifiers & Qt.ShiftModifier) event.accepted = false
            else keys.enter(event)
        }
        Keys.onRightPressed: event => keys.enter(event)
        Keys.onReturnPressed: event => keys.enter(event)
        Keys.onEnterPressed: event => keys.enter(event)
        Keys.onMenuPressed: {
            const row = column.view.chosenFeedRow()
            const shown = row >= 0 ? feedList.itemAtIndex(row) : null
            if (shown) (shown as FeedListRow).openMenu()
        }

        Column {
            id: top
            x: 10
            y: 34
            width: parent.width - 20
            spacing: 4
            FilterRow {
                objectName: "filter_all"
                width: parent.width
                text: FeedWords.allArticles
                symbol: "tray.full"
                count: column.view.allCount
                chosen: column.view.filterKey === "all"
                outlined: chosen && column.outlining
                onClicked: column.view.chooseFilter("all")
            }
            FilterRow {
                objectName: "filter_unread"
                width: parent.width
                text: FeedWords.unread
                symbol: "circle.fill"
                chosen: column.view.filterKey === "unread"
                outlined: chosen && column.outlining
                onClicked: column.view.chooseFilter("unread")
            }
            FilterRow {
                objectName: "filter_readLater"
                width: parent.width
                text: FeedWords.readLater
                symbol: "bookmark"
                count: column.view.readLaterCount
                chosen: column.view.filterKey === "readLater"
                outlined: chosen && column.outlining
                onClicked: column.view.chooseFilter("readLater")
            }
            Item { width: 1; height: 6 }
            AbstractButton {
                id: header
                objectName: "feedsHeader"
                x: 8
                width: parent.width - 16
                focusPolicy: Qt.StrongFocus
                text: FeedWords.feeds
                Accessible.role: Accessible.Button
                Accessible.name: text + ", " + column.view.feedCount
                Accessible.checked: column.view.feedsOpen
                onClicked: column.view.feedsOpen = !column.view.feedsOpen
                contentItem: Row {
                    spacing: 6
                    Item {
                        width: 10
                        height: feedsWord.height
                        Icon {
                            anchors.centerIn: parent
                            name: column.view.feedsOpen ? "chevron.down" : "chevron.right"
                            size: 9
                            color: Theme.secondaryText
                        }
                    }
                    Text {
                        id: feedsWord
                        text: header.text
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        font.weight: Font.DemiBold
                        color: Theme.secondaryText
                    }
                    Text {
                        anchors.baseline: feedsWord.baseline
                        text: column.view.feedCount
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption2
                        color: Theme.secondaryText
                    }
                }
                background: Rectangle {
                    color: "transparent"
                    radius: 4
                    border.width: header.visualFocus ? 1.5 : 0
                    border.color: Theme.accent
                }
            }
        }

        ListView {
            id: feedList
            objectName: "feedList"
            visible: column.view.feedsOpen
            anchors.top: top.bottom
            anchors.topMargin: 4
            anchors.bottom: bottom.top
            anchors.bottomMargin: 4
            x: 10
            width: parent.width - 20
            clip: true
            spacing: 1
            model: column.view.feeds
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: FeedListRow {
                id: feedRow
                width: ListView.view.width
                view: column.view
                outlining: column.outlining
                onMenuAsked: feedMenu.openFor(feedRow)
            }
            // One feed's menu: refresh it, or stop following it at once.
            FittedMenu {
                id: feedMenu
                property string key
                property string stopLabel
                function openFor(row: FeedListRow) {
                    key = row.key
                    stopLabel = row.stopLabel
                    popup(row, 12, row.height)
                }
                PlainMenuItem {
                    objectName: "refreshFeedItem"
                    text: FeedWords.refreshFeed
                    onTriggered: column.view.refreshFeed(feedMenu.key)
                }
                PlainMenuItem {
                    objectName: "stopFollowingItem"
                    text: feedMenu.stopLabel
                    palette.windowText: Theme.red
                    onTriggered: column.view.stopFollowing(feedMenu.key)
                }
            }
            Connections {
                target: column.view
                function onListsChanged() {
                    const row = column.view.chosenFeedRow()
                    if (row >= 0) feedList.positionViewAtIndex(row, ListView.Contain)
                }
            }
            Text {
                objectName: "noFeedsLine"
                visible: feedList.count === 0
                x: 8
                y: 8
                width: parent.width - 16
                text: FeedWords.noFeeds
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
        }

        Column {
            id: bottom
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            x: 10
            width: parent.width - 20
            spacing: 8
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.hairline
            }
            Row {
                width: parent.width
                spacing: 6
                TextField {
                    id: address
                    objectName: "feedAddressField"
                    width: parent.width - addButton.width - 6
                    placeholderText: FeedWords.feedAddress
                    placeholderTextColor: Theme.secondaryText
                    Accessible.name: FeedWords.feedAddress
                    selectByMouse: true
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.text
                    background: Rectangle {
                        radius: 6
                        color: Theme.card
                        border.color: address.activeFocus ? Theme.accent : Theme.edge
                        border.width: address.activeFocus ? 1.5 : 1
                    }
                    // Return adds whatever is typed: the feeds' own check says what is wrong with it.
                    onAccepted: column.view.add(text)
                    Connections {
                        target: column.view
                        function onAddressTaken() { address.clear() }
                    }
                }
                DialogButton {
                    id: addButton
                    objectName: "feedAddButton"
                    anchors.verticalCenter: address.verticalCenter
                    minimumWidth: 44
                    text: FeedWords.add
                    enabled: !column.view.busy && column.view.canAdd(address.text)
                    opacity: enabled ? 1 : 0.5
                    onClicked: column.view.add(address.text)
                }
            }
            Text {
                width: parent.width
                text: FeedWords.privacyNotice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption2
                color: Theme.secondaryText
            }
        }
    }
}
