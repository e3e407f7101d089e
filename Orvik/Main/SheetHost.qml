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
            id: row
            required property url source
            required property bool takesView
            MadeOnDemand {
                host: sheets
                wanted: true
                source: row.source
                properties: row.takesView ? { view: sheets.view } : {}
            }
        }
    }

    // The window's own dialogs, each made the first time it is asked for and kept, like the sheets, and
    // loaded from its file then, so that none is compiled before.
    MadeOnDemand {
        host: sheets
        wanted: Sheets.holds(Sheets.up, "wikiDeletion")
        source: Qt.resolvedUrl("WikiDeletion.qml")
        properties: ({ view: sheets.view, window: sheets.window })
    }
    MadeOnDemand {
        host: sheets
        wanted: Sheets.holds(Sheets.up, "chatDeletion")
        source: Qt.resolvedUrl("ChatDeletion.qml")
        properties: ({ view: sheets.view })
    }
    MadeOnDemand {
        host: sheets
        wanted: sheets.view?.renamePromptUp ?? false
        source: Qt.resolvedUrl("RenameDialog.qml")
        properties: ({ view: sheets.view })
    }
    // The open panel the model asks for.
    MadeOnDemand {
        host: sheets
        wanted: sheets.view?.filePanel.up ?? false
        source: Qt.resolvedUrl("FilePanel.qml")
        properties: ({ view: sheets.view })
    }
    MadeOnDemand {
        host: sheets
        wanted: sheets.view?.folderPanel.up ?? false
        source: Qt.resolvedUrl("FolderPanel.qml")
        properties: ({ view: sheets.view })
    }
}
