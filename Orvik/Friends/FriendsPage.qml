import QtQuick
import Orvik
import Orvik.Friends

// The practice friends page: the notice strip across the top, then the list column, a rule and the
// conversation pane. The filter, the unfolded topic and the draft start afresh with each page.
Rectangle {
    id: page
    objectName: "friendsPage"
    color: Theme.background
    clip: true

    FriendsPageView {
        id: friends
        objectName: "friendsView"
        model: FriendsState
    }

    Column {
        anchors.fill: parent

        Rectangle {
            id: strip
            objectName: "friendsNotice"
            width: parent.width
            height: stripRow.implicitHeight + 18
            color: Qt.alpha(Theme.card, 0.6)

            Row {
                id: stripRow
                x: 14
                y: 10
                width: parent.width - 28
                spacing: 8
                // The notice line takes at most half the strip; the explanation gives way to it.
                readonly property real messageWidth: friends.message === "" ? 0
                    : Math.min(Math.ceil(messageMetrics.advanceWidth) + 1, width / 2) + closeMessage.width + 4

                TextMetrics {
                    id: messageMetrics
                    font: messageText.font
                    text: friends.message
                }

                Icon {
                    id: stripIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "testtube.2"
                    size: Theme.body
                    color: Theme.accent
                }
                Text {
                    id: stripText
                    anchors.verticalCenter: parent.verticalCenter
                    width: stripRow.width - stripIcon.width - 8 - (stripRow.messageWidth > 0 ? stripRow.messageWidth + 8 : 0)
                    text: FriendsWords.notice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: friends.message !== ""
                    spacing: 4
                    Text {
                        id: messageText
                        objectName: "friendsMessage"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, stripRow.messageWidth - closeMessage.width - 4)
                        text: friends.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignRight
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.warning
                    }
                    IconButton {
                        id: closeMessage
                        objectName: "friendsMessageClose"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "xmark"
                        symbolSize: Theme.caption
                        help: FriendsWords.closeNotice
                        onClicked: friends.closeMessage()
                    }
                }
            }
        }

        Row {
            width: parent.width
            height: parent.height - strip.height

            FriendsList {
                id: list
                // Narrower only on a window too small for both the list and a readable conversation.
                width: Math.min(210, Math.max(150, parent.width - 300))
                height: parent.height
                view: friends
            }
            Rectangle {
                width: 1
                height: parent.height
                color: Theme.hairline
            }
            FriendsConversation {
                width: parent.width - list.width - 1
                height: parent.height
                view: friends
            }
        }
    }
}
