pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Friends

// The friends page's conversation pane: the chat shown, with its header, its bubbles, the typing line and
// the composer; without a chat whose friend is there, a short explanation.
Item {
    id: pane
    objectName: "friendsConversation"
    required property FriendsPageView view
    clip: true

    // A bordered button with its symbol and title, of the small size.
    component ChatButton: AbstractButton {
        id: chatButton
        property string symbol
        property string help
        // Only the symbol, where the header has no room for the titles.
        property bool compact: false
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        leftPadding: 8
        rightPadding: 8
        topPadding: 3
        bottomPadding: 3
        Accessible.name: text
        Accessible.description: help
        ToolTip.visible: hovered && help !== ""
        ToolTip.text: help
        ToolTip.delay: 600
        contentItem: Row {
            spacing: 4
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: chatButton.symbol
                size: Theme.caption
                color: Theme.text
            }
            Text {
                visible: !chatButton.compact
                anchors.verticalCenter: parent.verticalCenter
                text: chatButton.text
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.text
            }
        }
        background: Rectangle {
            radius: 5
            color: chatButton.down ? Theme.selection : Theme.card
            border.width: chatButton.visualFocus ? 1.5 : 1
            border.color: chatButton.visualFocus ? Theme.accent : Theme.edge
        }
    }

    Column {
        objectName: "friendsPlaceholder"
        visible: !pane.view.hasChat
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 40)
        spacing: 10

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "person.2"
            size: 30
            color: Theme.secondaryText
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: FriendsWords.friends
            textFormat: Text.PlainText
            font.family: Theme.titleFont
            font.weight: Theme.titleWeight
            font.pixelSize: 26
            color: Theme.text
        }
        Text {
            width: parent.width
            text: FriendsWords.placeholder
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
    }

    Column {
        id: chatView
        objectName: "friendsChat"
        visible: pane.view.hasChat
        anchors.fill: parent

        Item {
            id: header
            width: parent.width
            height: headerRow.implicitHeight + 20

            Row {
                id: headerRow
                x: 18
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 36
                spacing: 8

                Text {
                    id: friendName
                    objectName: "friendsChatName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, headerRow.width - buttons.width - 8)
                    text: pane.view.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.titleFont
                    font.weight: Theme.titleWeight
                    font.pixelSize: 20
                    color: Theme.text
                }
                Text {
                    id: friendHandle
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(0, headerRow.width - buttons.width - friendName.width - 16))
                    text: pane.view.handle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
                Row {
                    id: chips
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    // Chips that do not fit beside the buttons are left out rather than drawn over them.
                    visible: implicitWidth <= headerRow.width - buttons.width - friendName.width - friendHandle.width - 32
                    Repeater {
                        model: pane.view.topics
                        delegate: Rectangle {
                            id: chip
                            objectName: "friendsTopicChip"
                            required property string modelData
                            width: chipText.implicitWidth + 12
                            height: chipText.implicitHeight + 4
                            radius: height / 2
                            color: Theme.selection
                            Text {
                                id: chipText
                                anchors.centerIn: parent
                                text: "#" + chip.modelData
                                textFormat: Text.PlainText
                                font.family: Theme.uiFont
                                font.pixelSize: Theme.caption2
                                color: Theme.text
                            }
                        }
                    }
                }
                Item {
                    width: Math.max(0, headerRow.width - friendName.width - friendHandle.width
                                    - (chips.visible ? chips.width + 8 : 0) - buttons.width - 24)
                    height: 1
                }
                Row {
                    id: buttons
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    ChatButton {
                        objectName: "friendsTodoButton"
                        compact: headerRow.width < 420
                        symbol: "checklist"
                        text: FriendsWords.todo
                        help: FriendsWords.todoHelp
                        onClicked: pane.view.findTodos()
                    }
                    ChatButton {
                        objectName: "friendsCalendarButton"
                        compact: headerRow.width < 420
                        symbol: "calendar.badge.plus"
                        text: FriendsWords.calendar
                        help: FriendsWords.calendarHelp
                        onClicked: pane.view.findDates()
                    }
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.hairline
        }

        ListView {
            id: bubbles
            objectName: "friendsMessages"
            width: parent.width
            height: parent.height - header.height - 1 - composer.height - 28
            topMargin: 18
            bottomMargin: 18
            leftMargin: 18
            rightMargin: 18
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Accessible.name: FriendsWords.messagesName
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            model: pane.view.messages

            // The newest bubble comes into view whenever the number of messages changes, not when the pane
            // is first shown and not for the typing line.
            property int seen: -1
            Component.onCompleted: seen = pane.view.messageCount
            function showNewest() {
                if (pane.view.messageCount === 0) return
                forceLayout()
                positionViewAtIndex(pane.view.messageCount - 1, ListView.End)
            }
            Connections {
                target: pane.view
                function onMessageCountChanged() {
                    // Once the new bubble has its height.
                    if (bubbles.seen >= 0 && pane.view.messageCount !== bubbles.seen && pane.view.messageCount > 0) Qt.callLater(bubbles.showNewest)
                    bubbles.seen = pane.view.messageCount
                }
            }

            delegate: Item {
                id: bubble
                required property string text
                required property string time
                required property bool own
                required property bool typing
                width: ListView.view.width - 36
                height: typing ? typingRow.implicitHeight : stack.height

                // The friend writing an answer, after the messages.
                Row {
                    id: typingRow
                    objectName: "friendsTyping"
                    visible: bubble.typing
                    spacing: 6
                    BusyIndicator {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        running: typingRow.visible
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: bubble.text
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.secondaryText
                    }
                }
                Accessible.role: Accessible.StaticText
                Accessible.name: bubble.text

                Column {
                    id: stack
                    visible: !bubble.typing
                    spacing: 2
                    anchors.right: bubble.own ? parent.right : undefined
                    anchors.left: bubble.own ? undefined : parent.left
                    width: Math.min(body.implicitWidth + 24, bubble.width - 60)

                    Rectangle {
                        anchors.right: bubble.own ? parent.right : undefined
                        width: parent.width
                        height: body.height + 16
                        radius: 12
                        color: bubble.own ? Qt.alpha(Theme.accent, 0.18) : Theme.card
                        TextEdit {
                            id: body
                            objectName: "friendsBubbleText"
                            x: 12
                            y: 8
                            width: parent.width - 24
                            text: bubble.text
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            readOnly: true
                            selectByMouse: true
                            activeFocusOnPress: false
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.body
                            color: Theme.text
                            selectionColor: Theme.selection
                            selectedTextColor: Theme.text
                        }
                    }
                    Text {
                        anchors.right: bubble.own ? parent.right : undefined
                        text: bubble.time
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption2
                        color: Theme.secondaryText
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: 14
        }
        Rectangle {
            id: composer
            objectName: "friendsComposer"
            x: 24
            width: parent.width - 48
            height: Math.max(field.implicitHeight, sendButton.implicitHeight) + 20
            radius: 14
            color: Theme.card
            border.width: 1
            border.color: field.activeFocus ? Theme.accent : Theme.hairline

            TextField {
                id: field
                objectName: "friendsDraft"
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - sendButton.width - 6
                text: pane.view.draft
                onTextEdited: pane.view.draft = text
                placeholderText: pane.view.composerPlaceholder
                placeholderTextColor: Theme.secondaryText
                Accessible.name: pane.view.composerPlaceholder
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                selectionColor: Theme.selection
                selectedTextColor: Theme.text
                background: null
                leftPadding: 0
                rightPadding: 0
                onAccepted: pane.view.send()
            }
            IconButton {
                id: sendButton
                objectName: "friendsSend"
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                symbol: "arrow.up.circle.fill"
                symbolSize: Theme.title2
                tint: Theme.accent
                help: FriendsWords.send
                enabled: pane.view.canSend
                onClicked: pane.view.send()
            }
        }
    }
}
