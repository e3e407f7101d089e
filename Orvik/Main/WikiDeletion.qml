import QtQuick
import Orvik
import Orvik.Main

// The confirmation of moving a Library page to the trash. The window loads it from this file the first
// time it is asked for.
Confirmation {
    id: dialog
    required property ContentView view
    required property Window window
    objectName: "wikiDeletion"
    // Hidden while another window has the focus; the request stays.
    shown: Sheets.holds(Sheets.up, "wikiDeletion") && dialog.window.active
    title: dialog.view.wikiDeletionTitle
    message: dialog.view.wikiDeletionMessage
    destructiveTitle: MainWords.moveToTrash
    onDestroyConfirmed: dialog.view.confirmWikiDeletion()
    onCancelled: if (dialog.window.active) dialog.view.cancelWikiDeletion()
}
