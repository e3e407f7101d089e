pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Notes

// The list column of the notes page: the title with the new-note button, the search, the notes line, the
// notes and the legend of the storage icons.
Item {
    id: column
    required property NotesPageView view
    signal deleteAsked(string key, string title)
    signal newNoteMade()

    Column {
        id: head
        width: parent.width
        Item {
            width: parent.width
            height: 34 + heading.height + 8
            Text {
                id: heading
                x: 14
                y: 34
                text: NotesWords.notes
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
                Accessible.name: text
                font.family: Theme.titleFont
                font.weight: Theme.titleWeight
                font.pixelSize: Theme.title3
                color: Theme.text
            }
            IconButton {
                objectName: "newNoteButton"
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: heading.verticalCenter
                symbol: "square.and.pencil"
                symbolSize: 18
                help: NotesWords.newNote
                onClicked: {
                    column.view.newNote()
                    column.newNoteMade()
                }
            }
        }
        TextField {
            id: search
            objectName: "noteSearch"
            x: 12
            width: parent.width - 24
            placeholderText: NotesWords.searchNotes
            placeholderTextColor: Theme.secondaryText
            Accessible.name: NotesWords.searchNotes
            selectByMouse: true
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            background: Rectangle {
                radius: 6
                color: Theme.card
                border.color: search.activeFocus ? Theme.accent : Theme.edge
                border.width: search.activeFocus ? 1.5 : 1
            }
            onTextChanged: column.view.filter = text
            Keys.onDownPressed: list.forceActiveFocus()
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "notesMessage"
            visible: column.view.message !== ""
            x: 12
            width: parent.width - 24
            text: column.view.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.warning
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    ListView {
        id: list
        objectName: "noteList"
        anchors.top: head.bottom
        anchors.bottom: legend.top
        width: parent.width
        clip: true
        model: column.view.rows
        activeFocusOnTab: true
        keyNavigationEnabled: true
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: NotesWords.listName
        ScrollBar.vertical: ScrollBar {}
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        // With no row to mark, the list itself shows that it has the keyboard.
        FocusRing { parent: list; gap: -2; radius: 4; shown: list.activeFocus && list.count === 0 }
        delegate: NoteRow {
            width: ListView.view.width
            view: column.view
            current: ListView.isCurrentItem && ListView.view.activeFocus
            onDeleteAsked: (key, title) => column.deleteAsked(key, title)
        }
        Keys.onReturnPressed: if (currentItem) (currentItem as NoteRow).choose()
        Keys.onSpacePressed: if (currentItem) (currentItem as NoteRow).choose()
        Keys.onMenuPressed: if (currentItem) (currentItem as NoteRow).openMenu()

        Text {
            objectName: "notesEmptyLine"
            visible: column.view.emptyLine !== ""
            x: 14
            y: 14
            width: parent.width - 28
            text: column.view.emptyLine === "" ? "" : NotesWords[column.view.emptyLine]
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
    }

    Text {
        id: legend
        anchors.bottom: parent.bottom
        x: 12
        width: parent.width - 24
        topPadding: 12
        bottomPadding: 12
        text: NotesWords.legend
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption2
        color: Theme.secondaryText
    }
}
