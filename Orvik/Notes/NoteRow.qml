import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Notes

// One note of the list: pin, storage icon and title, then when it changed and the start of its text. A
// click chooses it; the menu pins or unpins it and asks to delete it.
ItemDelegate {
    id: row
    required property NotesPageView view
    required property string key
    required property string title
    required property string preview
    required property string edited
    required property bool pinned
    required property bool plainFile
    required property bool selected
    property bool current: false
    signal deleteAsked(string key, string title)

    function choose() { view.select(key) }
    function openMenu() { menu.popup(row, 12, row.height) }

    objectName: "noteRow_" + title
    focusPolicy: Qt.NoFocus
    padding: 0
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Accessible.selected: selected
    onClicked: choose()

    contentItem: Column {
        leftPadding: 12
        rightPadding: 12
        topPadding: 8
        bottomPadding: 8
        spacing: 2
        Row {
            spacing: 4
            width: row.width - 24
            Icon {
                visible: row.pinned
                anchors.verticalCenter: parent.verticalCenter
                name: "pin.fill"
                size: Theme.caption2
                color: Theme.accent
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: row.plainFile ? "doc.plaintext" : "lock.fill"
                size: Theme.caption2
                color: Theme.secondaryText
                HoverHandler { id: storageHover }
                ToolTip.visible: storageHover.hovered
                ToolTip.text: row.plainFile ? NotesWords.plainFileHelp : NotesWords.encryptedHelp
            }
            Text {
                width: parent.width - x
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                font.weight: Font.DemiBold
                color: Theme.text
            }
        }
        Row {
            spacing: 6
            width: row.width - 24
            Text {
                id: when
                text: row.edited
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption2
                color: Theme.secondaryText
            }
            Text {
                width: Math.max(0, parent.width - when.width - 6)
                text: row.preview
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption2
                color: Theme.secondaryText
            }
        }
    }
    background: Rectangle {
        color: row.selected ? Theme.selection : "transparent"
        border.width: row.current ? 1.5 : 0
        border.color: Theme.accent
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    FittedMenu {
        id: menu
        PlainMenuItem {
            objectName: "notePinItem"
            text: row.pinned ? NotesWords.unpin : NotesWords.pin
            onTriggered: row.view.togglePin(row.key)
        }
        PlainMenuItem {
            objectName: "noteDeleteItem"
            text: NotesWords.delete
            onTriggered: row.deleteAsked(row.key, row.title)
        }
    }
}
