import QtQuick
import Orvik
import Orvik.Main

// The confirmation of deleting a chat. The window loads it from this file the first time it is asked for.
Confirmation {
    id: dialog
    required property ContentView view
    objectName: "chatDeletion"
    shown: Sheets.holds(Sheets.up, "chatDeletion")
    title: dialog.view.chatDeletionTitle
    message: dialog.view.chatDeletionMessage
    destructiveTitle: MainWords.deleteChat
    onDestroyConfirmed: dialog.view.confirmChatDeletion()
    onCancelled: dialog.view.cancelChatDeletion()
}
