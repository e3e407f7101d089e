import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Feeds

// One article of the list: the unread dot, the title on at most two lines, then the feed, the date and the
// read-later mark. A click selects the article and marks it read; a secondary click asks for its menu.
ItemDelegate {
    id: row
    required property FeedReaderView view
    required property string key
    required property string title
    required property string feedTitle
    required property string date
    required property bool unread
    required property bool readLater
    required property bool selected
    signal chosen()
    signal menuAsked()

    function openMenu() { menuAsked() }

    objectName: "articleRow_" + title
    focusPolicy: Qt.NoFocus
    padding: 0
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Accessible.selected: selected
    onClicked: {
        view.select(key)
        chosen()
    }

    contentItem: Row {
        leftPadding: 12
        rightPadding: 12
        topPadding: 8
        bottomPadding: 8
        spacing: 8
        Rectangle {
            objectName: "unreadDot"
            y: 6
            width: 7
            height: 7
            radius: 3.5
            color: row.unread ? Theme.accent : "transparent"
        }
        Column {
            width: row.width - 24 - 15
            spacing: 2
            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                font.weight: row.unread ? Font.DemiBold : Font.Normal
                color: Theme.text
            }
            Row {
                width: parent.width
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - (when.visible ? when.width + 6 : 0)
                                    - (later.visible ? later.width + 6 : 0))
                    text: row.feedTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption2
                    color: Theme.secondaryText
                }
                Text {
                    id: when
                    visible: row.date !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.date
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption2
                    color: Theme.secondaryText
                }
                Row {
                    id: later
                    visible: row.readLater
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "bookmark.fill"
                        size: Theme.caption2
                        color: Theme.accent
                    }
                    Text {
                        text: FeedWords.readLater
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption2
                        color: Theme.accent
                    }
                }
            }
        }
    }
    background: Rectangle {
        color: row.selected ? Theme.selection : "transparent"
    }

    // Over the row, so that a secondary click reaches the menu alone and never chooses the row.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: row.openMenu()
    }
}
