import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Orvik
import Orvik.Main
import Orvik.Privacy
import Orvik.Library
import Orvik.Help
import Orvik.Documents
import Orvik.Agent
import Orvik.Calendar

// Every sheet and confirmation that opens over the main window, each following its trigger.
Item {
    id: sheets
    required property ContentView view
    required property ApplicationWindow window

    AddWikiSheet { view: sheets.view }

    Confirmation {
        objectName: "wikiDeletion"
        // Hidden while another window has the focus; the request stays.
        shown: sheets.view.sheets.wikiDeletion === true && sheets.window.active
        title: sheets.view.wikiDeletionTitle
        message: sheets.view.wikiDeletionMessage
        destructiveTitle: MainWords.moveToTrash
        onDestroyConfirmed: sheets.view.confirmWikiDeletion()
        onCancelled: if (sheets.window.active) sheets.view.cancelWikiDeletion()
    }
    Confirmation {
        objectName: "chatDeletion"
        shown: sheets.view.sheets.chatDeletion === true
        title: sheets.view.chatDeletionTitle
        message: sheets.view.chatDeletionMessage
        destructiveTitle: MainWords.deleteChat
        onDestroyConfirmed: sheets.view.confirmChatDeletion()
        onCancelled: sheets.view.cancelChatDeletion()
    }

    PrivacyReviewSheet {}
    LockChatSheet {}
    RemoveLockSheet {}
    RevealHiddenSheet {}
    EventEditSheet {}
    TodoReviewSheet {}
    EventReviewSheet {}
    AttachmentPreviewSheet { view: sheets.view }
    ImportSheet { view: sheets.view }
    CreateFileSheet { view: sheets.view }
    RenameDialog { view: sheets.view }
    AgentSheet { view: sheets.view }
    HelpSheet { view: sheets.view }
    ShortcutsSheet { view: sheets.view }
    IndexHealthSheet { view: sheets.view }
    Sheet { view: sheets.view; name: "emailDraft"; title: MainWords.emailDraftSheet }
    OnboardingSheet { view: sheets.view }
    KBJobSheet { view: sheets.view }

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

    // The folder chooser of a new Library section and of the notes folder, where the desktop's own is not
    // shown.
    FolderChooser {
        objectName: "folderPanel"
        request: sheets.view.folderPanel
        onAnswered: (folder) => sheets.view.answerFolderPanel(folder)
    }
}
