pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Main

// Every sheet and confirmation that opens over the main window, each following its trigger: the features'
// sheets as the sheet registry makes them, and the window's own dialogs.
Item {
    id: sheets
    required property ContentView view
    required property ApplicationWindow window

    // Each sheet is made the first time it comes up, and kept. A popup is no item, so it is made beside
    // its row rather than in a Loader, over the whole window.
    Repeater {
        model: Sheets.built
        delegate: Item {
            required property url source
            required property bool takesView
            property QtObject sheet
            Component.onCompleted: {
                const component = Qt.createComponent(source)
                sheet = component.createObject(sheets, takesView ? { view: sheets.view } : {})
                if (!sheet)
                    console.warn(component.errorString())
            }
        }
    }

    // The window's own dialogs, each made the first time it is asked for and kept, like the sheets.
    MadeOnDemand {
        host: sheets
        wanted: Sheets.holds(Sheets.up, "wikiDeletion")
        Confirmation {
            objectName: "wikiDeletion"
            // Hidden while another window has the focus; the request stays.
            shown: Sheets.holds(Sheets.up, "wikiDeletion") && sheets.window.active
            title: sheets.view.wikiDeletionTitle
            message: sheets.view.wikiDeletionMessage
            destructiveTitle: MainWords.moveToTrash
            onDestroyConfirmed: sheets.view.confirmWikiDeletion()
            onCancelled: if (sheets.window.active) sheets.view.cancelWikiDeletion()
        }
    }
    MadeOnDemand {
        host: sheets
        wanted: Sheets.holds(Sheets.up, "chatDeletion")
        Confirmation {
            objectName: "chatDeletion"
            shown: Sheets.holds(Sheets.up, "chatDeletion")
            title: sheets.view.chatDeletionTitle
            message: sheets.view.chatDeletionMessage
            destructiveTitle: MainWords.deleteChat
            onDestroyConfirmed: sheets.view.confirmChatDeletion()
            onCancelled: sheets.view.cancelChatDeletion()
        }
    }
    MadeOnDemand {
        host: sheets
        wanted: sheets.view?.renamePromptUp ?? false
        RenameDialog { view: sheets.view }
    }

    // The open panel the model asks for (FilePanel.qml), loaded by its address so that nothing of it is
    // read before it is first asked for.
    MadeOnDemand {
        host: sheets
        wanted: sheets.view?.filePanel.up ?? false
        Loader {
            Component.onCompleted: setSource(Qt.resolvedUrl("FilePanel.qml"), { view: sheets.view })
        }
    }

    // The folder chooser of a new Library section and of the notes folder, where the desktop's own is not
    // shown.
    MadeOnDemand {
        host: sheets
        wanted: sheets.view?.folderPanel.up ?? false
        FolderChooser {
            objectName: "folderPanel"
            request: sheets.view.folderPanel
            onAnswered: (folder) => sheets.view.answerFolderPanel(folder)
        }
    }
}
