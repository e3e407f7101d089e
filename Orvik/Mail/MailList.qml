pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Mail

// The mail page's list column: the folder's title (with Empty in a Trash that holds mail) over its mails,
// newest first. A row opens its mail; its menu marks it and files it. Up and Down open the mail above and
// below.
ColumnLayout {
    id: column
    required property MailPageView view
    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        Text {
            objectName: "mailFolderTitle"
            Layout.fillWidth: true
            text: column.view.folderTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.titleFont
            font.weight: Theme.titleWeight
            font.pixelSize: 18
            color: Theme.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        DialogButton {
            objectName: "mailEmptyTrash"
            visible: column.view.canEmpty
            text: MailWords.empty
            minimumWidth: 48
            onClicked: column.view.emptyTrash()
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.hairline
    }

    Text {
        objectName: "mailNothingHere"
        visible: list.count === 0
        Layout.margins: 16
        text: MailWords.nothingHere
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.secondaryText
    }

    ListView {
        id: list
        objectName: "mailList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: count > 0
        clip: true
        model: column.view.mails
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: true
        keyNavigationEnabled: false
        Accessible.role: Accessible.List
        Accessible.name: column.view.folderTitle
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        currentIndex: -1

        function openAt(row) {
            if (row < 0 || row >= count) return
            currentIndex = row
            positionViewAtIndex(row, ListView.Contain)
            const item = itemAtIndex(row) as MailRowDelegate
            if (item) column.view.open(item.key)
        }
        function selectedRow() {
            const row = column.view.mails.rowOf(column.view.selectedKey)
            return row >= 0 ? row : currentIndex
        }
        function showMenu() {
            const item = itemAtIndex(selectedRow()) as MailRowDelegate
            if (item) item.showMenu()
        }
        Keys.onDownPressed: openAt(selectedRow() + 1)
        Keys.onMenuPressed: showMenu()
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) { showMenu(); event.accepted = true }
        }
        Keys.onUpPressed: openAt(Math.max(0, selectedRow() - 1))

        delegate: MailRowDelegate {
            width: list.width
            view: column.view
        }
    }

    component MailRowDelegate: ItemDelegate {
        id: row
        required property MailPageView view
        required property int index
        required property string key
        required property string counterpart
        required property string time
        required property string subject
        required property string preview
        required property bool unread
        required property bool canArchive
        required property bool canMoveToInbox
        required property bool canTrash
        readonly property bool chosen: key === view.selectedKey
        objectName: "mailRow_" + index
        focusPolicy: Qt.NoFocus
        leftPadding: 12
        rightPadding: 12
        topPadding: 8
        bottomPadding: 8
        Accessible.name: counterpart + ", " + subject
        Accessible.description: unread ? MailWords.unread : ""
        background: Rectangle {
            color: row.chosen ? Theme.selection : (row.hovered ? Qt.rgba(Theme.selection.r, Theme.selection.g, Theme.selection.b, 0.4) : "transparent")
        }
        contentItem: RowLayout {
            spacing: 8
            Rectangle {
                objectName: "mailUnreadDot"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 6
                implicitWidth: 7
                implicitHeight: 7
                radius: 3.5
                color: row.unread ? Theme.accent : "transparent"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        objectName: "mailCounterpart"
                        Layout.fillWidth: true
                        text: row.counterpart
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.callout
                        font.weight: row.unread ? Font.DemiBold : Font.Normal
                        color: Theme.text
                    }
                    Text {
                        text: row.time
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption2
                        color: Theme.secondaryText
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: row.subject
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: row.preview
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption2
                    color: Theme.secondaryText
                }
            }
        }
        onClicked: {
            ListView.view.currentIndex = index
            view.open(key)
        }
        function showMenu() { rowMenu.popup(row, 0, row.height) }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: rowMenu.popup()
        }

        // The folders by their place: 0 Inbox, 2 Archive, 3 Trash.
        FittedMenu {
            id: rowMenu
            objectName: "mailRowMenu"
            PlainMenuItem {
                objectName: "mailMarkRead"
                text: row.unread ? MailWords.markRead : MailWords.markUnread
                onTriggered: row.view.toggleRead(row.key)
            }
            PlainMenuItem {
                objectName: "mailArchive"
                visible: row.canArchive
                height: visible ? implicitHeight : 0
                text: MailWords.archive
                onTriggered: row.view.move(row.key, 2)
            }
            PlainMenuItem {
                objectName: "mailMoveToInbox"
                visible: row.canMoveToInbox
                height: visible ? implicitHeight : 0
                text: MailWords.moveToInbox
                onTriggered: row.view.move(row.key, 0)
            }
            MenuItem {
                id: trashItem
                objectName: "mailMoveToTrash"
                visible: row.canTrash
                height: visible ? implicitHeight : 0
                text: MailWords.moveToTrash
                onTriggered: row.view.move(row.key, 3)
                contentItem: Text {
                    text: trashItem.text
                    textFormat: Text.PlainText
                    font: trashItem.font
                    color: Theme.warning
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
