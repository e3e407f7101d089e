pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Mail

// The mail page's side column: New message, the four folders with their unread counts, the made-up people
// (each opens a new mail to them), and where to change them.
ColumnLayout {
    id: side
    required property MailPageView view
    spacing: 4

    // The folders' symbols, in their order.
    readonly property var symbols: ["tray", "paperplane", "archivebox", "trash"]

    component SideButton: AbstractButton {
        id: button
        property bool chosen: false
        Layout.fillWidth: true
        hoverEnabled: true
        Accessible.name: text
        background: Rectangle {
            radius: 7
            color: button.chosen || button.down ? Theme.selection : (button.hovered ? Qt.rgba(Theme.selection.r, Theme.selection.g, Theme.selection.b, 0.5) : "transparent")
            border.width: button.visualFocus ? 1.5 : 0
            border.color: Theme.accent
        }
    }

    DialogButton {
        id: newMessage
        objectName: "mailNewMessage"
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        Layout.bottomMargin: 6
        prominent: true
        text: MailWords.newMessage
        onClicked: side.view.compose(0)
        // Sized by its row, not by where the row is, which follows its size.
        contentItem: Item {
            implicitWidth: newMessageRow.implicitWidth
            implicitHeight: newMessageRow.implicitHeight
            Row {
                id: newMessageRow
                anchors.centerIn: parent
                spacing: 6
                Icon { name: "square.and.pencil"; color: Theme.accentText; size: Theme.body; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: newMessage.text
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    color: Theme.accentText
                }
            }
        }
    }

    Repeater {
        model: side.view.folders
        delegate: SideButton {
            id: folderRow
            required property int folder
            required property string title
            required property int unread
            objectName: "mailFolder_" + folder
            text: title
            chosen: side.view.folder === folder
            Accessible.role: Accessible.Button
            Accessible.description: unread > 0 ? unread + " " + MailWords.unread : ""
            leftPadding: 8
            rightPadding: 8
            topPadding: 5
            bottomPadding: 5
            contentItem: RowLayout {
                spacing: 8
                Icon {
                    Layout.preferredWidth: 16
                    name: side.symbols[folderRow.folder]
                    size: Theme.caption + 2
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: folderRow.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    color: Theme.text
                }
                Text {
                    objectName: "mailFolderCount"
                    visible: folderRow.unread > 0
                    text: folderRow.unread
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption2
                    color: Theme.secondaryText
                }
            }
            onClicked: side.view.chooseFolder(folder)
        }
    }

    Text {
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        Layout.topMargin: 12
        text: MailWords.people
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        font.weight: Font.DemiBold
        color: Theme.secondaryText
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Repeater {
        model: side.view.people
        delegate: SideButton {
            id: personRow
            required property int index
            required property string name
            required property string address
            required property string help
            objectName: "mailPerson_" + index
            text: name
            Accessible.description: help
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: help
            leftPadding: 8
            rightPadding: 8
            topPadding: 4
            bottomPadding: 4
            contentItem: ColumnLayout {
                spacing: 1
                Text {
                    Layout.fillWidth: true
                    text: personRow.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: personRow.address
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption2
                    color: Theme.secondaryText
                }
            }
            onClicked: side.view.compose(index + 1)
        }
    }

    Item { Layout.fillHeight: true }

    Text {
        Layout.fillWidth: true
        Layout.margins: 8
        text: MailWords.settingsHint
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption2
        color: Theme.secondaryText
    }
}
