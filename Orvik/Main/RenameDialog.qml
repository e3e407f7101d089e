import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Main

// The dialog that asks for a chat's new title: a field holding the current title, with the keyboard focus,
// and the buttons Rename (the default: Enter renames) and Cancel (also Escape), which changes nothing.
DialogFrame {
    id: dialog
    required property ContentView view

    objectName: "renameChat"
    title: MainWords.renameTitle
    shown: view.renamePromptUp
    onAboutToShow: field.text = view.renameTitle
    onOpened: {
        field.forceActiveFocus()
        field.selectAll()
    }
    onCancelled: view.cancelRename()

    function rename() {
        answer()
        view.confirmRename(field.text)
    }

    // A request for another chat while the dialog is up starts over with that chat's title.
    Connections {
        target: dialog.view
        function onRenamePromptChanged() {
            if (dialog.view.renameTitle !== "")
                field.text = dialog.view.renameTitle
        }
    }

    contentItem: TextField {
        id: field
        objectName: "renameChatField"
        implicitWidth: 300
        implicitHeight: 24
        focus: true
        selectByMouse: true
        font.family: Theme.uiFont
        font.pixelSize: Theme.body
        color: Theme.text
        Accessible.name: MainWords.chatTitleField
        onAccepted: dialog.rename()
        background: Rectangle {
            radius: 4
            color: Theme.card
            border.color: field.activeFocus ? Theme.accent : Theme.edge
        }
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 20
        topPadding: 0
        Keys.onReturnPressed: dialog.rename()
        Keys.onEnterPressed: dialog.rename()
        DialogButton {
            objectName: "renameChatRename"
            text: MainWords.rename
            prominent: true
            minimumWidth: 80
            onClicked: dialog.rename()
        }
        DialogButton {
            objectName: "renameChatCancel"
            text: MainWords.cancel
            minimumWidth: 80
            onClicked: {
                dialog.answer()
                dialog.view.cancelRename()
            }
        }
    }
}
