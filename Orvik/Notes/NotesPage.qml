import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Notes

// The notes page: the list column, a rule, and the editor pane, with the delete confirmation of a note.
Rectangle {
    id: page
    objectName: "notesPage"
    color: Theme.background
    clip: true

    NotesPageView {
        id: notes
        objectName: "notesView"
        model: NotesState
    }
    Component.onCompleted: notes.pageShown()

    // The note a delete waits on, asked from the editor or from a row's menu.
    property string deleteKey: ""
    property string deleteTitle: ""
    function askDelete(key, title) {
        deleteKey = key
        deleteTitle = title
    }

    Row {
        anchors.fill: parent
        NoteListColumn {
            id: listColumn
            // Narrower on a small window, so the editor keeps room.
            width: Math.min(260, Math.max(200, page.width * 0.28))
            height: parent.height
            view: notes
            onDeleteAsked: (key, title) => page.askDelete(key, title)
            onNewNoteMade: editor.focusText()
        }
        Rectangle {
            width: 1
            height: parent.height
            color: Theme.hairline
        }
        NoteEditor {
            id: editor
            width: parent.width - listColumn.width - 1
            height: parent.height
            view: notes
            onDeleteAsked: page.askDelete(notes.selectedKey, notes.title)
        }
    }

    DialogFrame {
        id: confirm
        objectName: "noteDeleteConfirmation"
        shown: page.deleteKey !== ""
        parent: Overlay.overlay
        width: 440
        title: NotesWords.deleteQuestion.arg(page.deleteTitle)
        onCancelled: page.deleteKey = ""
        // Cancel takes the keys at every opening, also after Delete was clicked last time: Enter never deletes.
        onOpened: cancelDelete.forceActiveFocus()
        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: 8
            padding: 20
            topPadding: 0
            DialogButton {
                id: cancelDelete
                objectName: "noteDeleteCancel"
                minimumWidth: 110
                text: NotesWords.cancel
                focus: true
                onClicked: confirm.close()
            }
            DialogButton {
                objectName: "noteDeleteConfirm"
                minimumWidth: 110
                text: NotesWords.delete
                destructive: true
                onClicked: {
                    confirm.answer()
                    const key = page.deleteKey
                    page.deleteKey = ""
                    notes.remove(key)
                }
            }
        }
    }
}
