pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Notes

// The editor pane of the notes page: the note's toolbar above its text, or, with no note selected, the
// invitation to write one.
Item {
    id: pane
    required property NotesPageView view
    signal deleteAsked()
    // Below this width the toolbar's buttons drop their titles and wrap under the "Edited" line.
    readonly property bool narrow: width < 600

    function focusText() {
        if (view.hasSelection) textArea.forceActiveFocus()
    }

    // The same, opening its menu below itself.
    component MenuButton: LabelButton {
        id: menuButton
        required property Menu menu
        compact: pane.narrow
        onClicked: menu.popup(menuButton, 0, menuButton.height)
        Keys.onDownPressed: menu.popup(menuButton, 0, menuButton.height)
    }

    Column {
        objectName: "noteEditor"
        visible: pane.view.hasSelection
        anchors.fill: parent

        Item {
            width: parent.width
            height: 34 + toolbar.height + 8
            Flow {
                id: toolbar
                objectName: "noteToolbar"
                x: pane.narrow ? 12 : 24
                y: 34
                width: parent.width - 2 * x
                spacing: 10
                Text {
                    id: editedLine
                    objectName: "noteEdited"
                    height: controls.height > 0 && !pane.narrow ? controls.height : implicitHeight
                    verticalAlignment: Text.AlignVCenter
                    width: pane.narrow ? toolbar.width : Math.max(0, toolbar.width - controls.width - toolbar.spacing)
                    text: NotesWords.editedAt.arg(pane.view.edited)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
                Flow {
                    id: controls
                    spacing: 10
                    // As wide as its buttons in one line, at most the toolbar's width.
                    width: {
                        let natural = -spacing
                        for (let i = 0; i < children.length; ++i)
                            if (children[i].visible) natural += children[i].implicitWidth + spacing
                        return Math.min(toolbar.width, Math.max(0, natural))
                    }
                    MenuButton {
                        objectName: "noteStorageButton"
                        symbol: pane.view.plainFile ? "doc.plaintext" : "lock.fill"
                        text: pane.view.plainFile ? NotesWords.plainFile : NotesWords.encrypted
                        help: NotesWords.storageHelp
                        menu: FittedMenu {
                            SymbolMenuItem {
                                objectName: "noteStorageEncrypted"
                                text: NotesWords.encryptedHelp
                                symbol: pane.view.plainFile ? "" : "checkmark"
                                onTriggered: pane.view.setStorage(0)
                            }
                            SymbolMenuItem {
                                objectName: "noteStoragePlain"
                                text: NotesWords.plainFileHelp
                                symbol: pane.view.plainFile ? "checkmark" : ""
                                onTriggered: pane.view.setStorage(1)
                            }
                        }
                    }
                    IconButton {
                        objectName: "notePinButton"
                        symbol: pane.view.pinned ? "pin.slash" : "pin"
                        help: pane.view.pinned ? NotesWords.unpinHelp : NotesWords.pinHelp
                        onClicked: pane.view.togglePin(pane.view.selectedKey)
                    }
                    MenuButton {
                        id: libraryButton
                        objectName: "noteLibraryButton"
                        enabled: pane.view.sections.count > 0
                        symbol: "tray.and.arrow.down"
                        text: NotesWords.saveToLibrary
                        help: NotesWords.saveToLibraryHelp
                        menu: FittedMenu {
                            MenuLead { text: NotesWords.saveToLibraryLead }
                            Repeater {
                                model: pane.view.sections
                                delegate: PlainMenuItem {
                                    required property string key
                                    required property string name
                                    text: name
                                    onTriggered: pane.view.saveToLibrary(key)
                                }
                            }
                        }
                    }
                    LabelButton {
                        objectName: "noteDictateButton"
                        compact: pane.narrow
                        visible: pane.view.canDictate
                        symbol: pane.view.recording ? "stop.circle.fill" : "mic"
                        tint: pane.view.recording ? Theme.red : Theme.secondaryText
                        text: pane.view.recording ? NotesWords.stop : NotesWords.dictate
                        help: NotesWords.dictateHelp
                        onClicked: pane.view.toggleRecording()
                    }
                    IconButton {
                        objectName: "noteTodosButton"
                        symbol: "checklist"
                        help: NotesWords.todosHelp
                        onClicked: pane.view.findTodos()
                    }
                    IconButton {
                        objectName: "noteDatesButton"
                        symbol: "calendar.badge.plus"
                        help: NotesWords.datesHelp
                        onClicked: pane.view.findDates()
                    }
                    IconButton {
                        objectName: "noteCopyButton"
                        symbol: "doc.on.doc"
                        help: NotesWords.copyHelp
                        onClicked: pane.view.copy()
                    }
                    IconButton {
                        objectName: "noteDeleteButton"
                        symbol: "trash"
                        help: NotesWords.deleteHelp
                        onClicked: pane.deleteAsked()
                    }
                }
            }
        }

        ScrollView {
            width: Math.min(parent.width - 40, 760)
            x: 20
            height: parent.height - y - 20
            PlainTextArea {
                id: textArea
                objectName: "noteText"
                // Set while the note's stored text is loaded, which is no edit of the user's.
                property bool loading: false
                function load() {
                    if (text === pane.view.body) return
                    loading = true
                    const at = cursorPosition
                    text = pane.view.body
                    cursorPosition = Math.min(at, length)
                    loading = false
                }
                Component.onCompleted: load()
                Connections {
                    target: pane.view
                    function onNoteChanged() { textArea.load() }
                }
                onTextChanged: if (!loading) pane.view.edit(text)
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                Accessible.name: NotesWords.editorName
                font.family: Theme.readingFont
                font.pixelSize: Theme.readingSize
                color: Theme.text
                selectionColor: Theme.selection
                selectedTextColor: Theme.text
                background: Item {}
            }
        }
    }

    Column {
        objectName: "notesEmptyState"
        visible: !pane.view.hasSelection
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 8
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "note.text"
            size: 30
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: NotesWords.notes
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font.family: Theme.titleFont
            font.weight: Theme.titleWeight
            font.pixelSize: 24
            color: Theme.text
        }
        Text {
            width: parent.width
            text: NotesWords.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
        DialogButton {
            objectName: "emptyNewNoteButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: NotesWords.newNote
            onClicked: {
                pane.view.newNote()
                pane.focusText()
            }
        }
    }
}
