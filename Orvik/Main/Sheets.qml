import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Orvik
import Orvik.Main

// Every sheet and confirmation that opens over the main window, each following its trigger.
Item {
    id: sheets
    required property ContentView view
    required property ApplicationWindow window

    Sheet { view: sheets.view; name: "addWiki"; title: "Add a Library section" }

    Confirmation {
        objectName: "wikiDeletion"
        // Hidden while another window has the focus; the request stays.
        shown: sheets.view.sheets.wikiDeletion === true && sheets.window.active
        title: sheets.view.wikiDeletionTitle
        message: sheets.view.wikiDeletionMessage
        destructiveTitle: "Move to Trash"
        onDestroyConfirmed: sheets.view.confirmWikiDeletion()
        onCancelled: if (sheets.window.active) sheets.view.cancelWikiDeletion()
    }
    Confirmation {
        objectName: "chatDeletion"
        shown: sheets.view.sheets.chatDeletion === true
        title: sheets.view.chatDeletionTitle
        message: sheets.view.chatDeletionMessage
        destructiveTitle: "Delete Chat"
        onDestroyConfirmed: sheets.view.confirmChatDeletion()
        onCancelled: sheets.view.cancelChatDeletion()
    }

    Sheet { view: sheets.view; name: "lockChat"; title: "Lock this chat" }
    Sheet { view: sheets.view; name: "removeLock"; title: "Remove the lock" }
    Sheet { view: sheets.view; name: "revealHidden"; title: "Show hidden chats" }
    Sheet { view: sheets.view; name: "eventEdit"; title: "Event" }
    AttachmentPreviewSheet { view: sheets.view }
    Sheet { view: sheets.view; name: "importToWiki"; title: "Import to the Library" }
    Sheet { view: sheets.view; name: "createFile"; title: "Create a file" }
    RenameDialog { view: sheets.view }
    Sheet { view: sheets.view; name: "agent"; title: "Agent" }
    Sheet { view: sheets.view; name: "help"; title: "Orvik Help" }
    Sheet { view: sheets.view; name: "shortcuts"; title: "Keyboard Shortcuts" }
    Sheet { view: sheets.view; name: "indexHealth"; title: "Search index" }
    Sheet { view: sheets.view; name: "emailDraft"; title: "Email draft" }
    Sheet { view: sheets.view; name: "onboarding"; title: "Setup Checklist" }
    Sheet { view: sheets.view; name: "kbJob"; title: "Library update" }

    // The open panel the model asks for. A Linux file chooser has no message area, so the message is its
    // title, on one line.
    FileDialog {
        objectName: "filePanel"
        readonly property bool up: sheets.view.filePanel.message !== undefined
        title: up ? sheets.view.filePanel.message.replace(/\n/g, " ") : ""
        acceptLabel: up ? sheets.view.filePanel.confirmTitle : ""
        fileMode: FileDialog.OpenFiles
        onUpChanged: if (up) open()
        onAccepted: sheets.view.answerFilePanel(selectedFiles)
        onRejected: sheets.view.answerFilePanel([])
    }
}
