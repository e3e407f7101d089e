pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Orvik
import Orvik.Friends

// The friends page's list column: the three filters, a divider, and the list the chosen filter shows.
Item {
    id: column
    objectName: "friendsList"
    required property FriendsPageView view
    clip: true

    // A borderless row button on a rounded highlight; the whole row is clickable.
    component RowButton: AbstractButton {
        id: rowButton
        property bool highlighted: false
        property real corner: 7
        leftPadding: 8
        rightPadding: 8
        topPadding: 5
        bottomPadding: 5
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        // The list's rows pass Tab on in the order shown: a row made later (a topic unfolded) would
        // otherwise come last in the focus chain.
        property ListView list: null
        property int rowIndex: -1
        function moveFocus(step, event) {
            const to = rowIndex + step
            if (!list || to < 0 || to >= list.count) {
                event.accepted = false
                return
            }
            // Brought into view first, so that its row is made.
            list.positionViewAtIndex(to, ListView.Contain)
            const next = list.itemAtIndex(to)
            if (next && next.activeFocusOnTab) next.forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            else event.accepted = false
        }
        Keys.onTabPressed: (event) => moveFocus(1, event)
        Keys.onBacktabPressed: (event) => moveFocus(-1, event)
        background: Rectangle {
            radius: rowButton.corner
            color: rowButton.highlighted ? Theme.selection : "transparent"
            border.width: rowButton.visualFocus ? 1.5 : 0
            border.color: Theme.accent
        }
    }

    component FilterRow: RowButton {
        id: filterRow
        required property int filter
        property string symbol
        property string count
        highlighted: column.view.filter === filter
        Accessible.checkable: true
        Accessible.checked: highlighted
        onClicked: column.view.chooseFilter(filter)
        contentItem: FilterLabel {
            symbol: filterRow.symbol
            title: filterRow.text
            count: filterRow.count
        }
    }

    // A filter row's label: its symbol, its title and, on the right, its count.
    component FilterLabel: Row {
        id: filterLabel
        property string symbol
        property string title
        property string count
        spacing: 8
        Item {
            width: 16
            height: filterTitle.implicitHeight
            Icon {
                anchors.centerIn: parent
                name: filterLabel.symbol
                size: Theme.caption
                color: Theme.text
            }
        }
        Text {
            id: filterTitle
            width: filterLabel.width - 24 - filterCount.width
            text: filterLabel.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
        }
        Text {
            id: filterCount
            anchors.verticalCenter: parent.verticalCenter
            text: filterLabel.count
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption2
            color: Theme.secondaryText
        }
    }

    // A chat row's label: the friend's name and, while the chat has unread messages, a dot.
    component ChatLabel: Row {
        id: chatLabel
        property string name
        property bool unread
        spacing: 6
        Text {
            width: chatLabel.width - (dot.visible ? dot.width + 6 : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: chatLabel.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
        }
        Rectangle {
            id: dot
            objectName: "friendsUnreadDot"
            anchors.verticalCenter: parent.verticalCenter
            visible: chatLabel.unread
            width: 7
            height: 7
            radius: 3.5
            color: Theme.accent
        }
    }

    Column {
        id: filters
        x: 10
        y: 18
        width: parent.width - 20
        spacing: 4

        FilterRow {
            objectName: "friendsFilterPeople"
            width: parent.width
            filter: FriendsPageView.People
            symbol: "person.2"
            text: FriendsWords.people
        }
        FilterRow {
            objectName: "friendsFilterTopics"
            width: parent.width
            filter: FriendsPageView.Topics
            symbol: "number"
            text: FriendsWords.topics
        }
        FilterRow {
            objectName: "friendsFilterMentions"
            width: parent.width
            filter: FriendsPageView.Mentions
            symbol: "at"
            text: FriendsWords.mentions
            count: column.view.mentionCount > 0 ? String(column.view.mentionCount) : ""
        }
        Item {
            width: parent.width
            height: 13
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: Theme.hairline
            }
        }
    }

    ListView {
        id: rows
        objectName: "friendsRows"
        x: 10
        anchors.top: filters.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        width: parent.width - 20
        spacing: 2
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        Accessible.name: FriendsWords.listName
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        model: column.view.rows

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: FriendRowKind.Chat
                RowButton {
                    id: chatRow
                    objectName: "friendsChatRow"
                    required property int index
                    list: ListView.view
                    rowIndex: index
                    required property string title
                    required property string chat
                    required property bool unread
                    required property bool selected
                    required property bool indented
                    width: ListView.view.width
                    leftPadding: indented ? 18 : 8
                    text: title
                    highlighted: selected
                    // The dot, told to a screen reader.
                    Accessible.description: unread ? FriendsWords.unread : ""
                    onClicked: column.view.openChat(chat)
                    contentItem: ChatLabel {
                        name: chatRow.title
                        unread: chatRow.unread
                    }
                }
            }
            DelegateChoice {
                roleValue: FriendRowKind.Topic
                RowButton {
                    id: topicRow
                    objectName: "friendsTopicRow"
                    required property int index
                    list: ListView.view
                    rowIndex: index
                    required property string title
                    required property bool selected
                    width: ListView.view.width
                    topPadding: 4
                    bottomPadding: 4
                    corner: 6
                    text: "#" + title
                    highlighted: selected
                    Accessible.checkable: true
                    Accessible.checked: selected
                    onClicked: column.view.chooseTopic(title)
                    contentItem: Text {
                        text: topicRow.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.body
                        color: Theme.text
                    }
                }
            }
            DelegateChoice {
                roleValue: FriendRowKind.Mention
                RowButton {
                    id: mentionRow
                    objectName: "friendsMentionRow"
                    required property int index
                    list: ListView.view
                    rowIndex: index
                    required property string title
                    required property string message
                    required property string chat
                    width: ListView.view.width
                    topPadding: 4
                    bottomPadding: 4
                    Accessible.name: title + ": " + message
                    onClicked: column.view.openChat(chat)
                    contentItem: Column {
                        spacing: 1
                        Text {
                            width: parent.width
                            text: mentionRow.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption
                            font.weight: Font.DemiBold
                            color: Theme.text
                        }
                        Text {
                            width: parent.width
                            text: mentionRow.message
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            maximumLineCount: 2
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption
                            color: Theme.secondaryText
                        }
                    }
                }
            }
            DelegateChoice {
                roleValue: FriendRowKind.Empty
                Text {
                    objectName: "friendsEmptyList"
                    width: ListView.view.width
                    leftPadding: 8
                    rightPadding: 8
                    text: column.view.filter === FriendsPageView.Topics ? FriendsWords.noTopics : FriendsWords.noMentions
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
            }
        }
    }
}
