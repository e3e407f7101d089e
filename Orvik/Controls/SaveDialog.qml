import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik

// The app's own save dialog, shown where the desktop has no portal to show its own. It says what is saved
// (its title), starts in the request's folder with the suggested name typed and its base selected, lists
// the folder's folders and the files of the kind saved, adds the kind's extension to a name without it,
// and asks before it replaces a file. `request` is the save panel's request: {asked, message, suggestedName,
// extension, filterName, startFolder}, not `asked` while nothing is. Answers `answered` once per request:
// the file, or an empty URL for Cancel.
SheetPopup {
    id: dialog
    required property var request
    signal answered(url file)

    readonly property bool asked: request.asked
    // The file waiting for "Replace", while the question stands.
    property url replacing: ""

    shown: asked
    preferredWidth: 520
    onAboutToShow: {
        replacing = ""
        folderPlace.folder = request.startFolder
        nameField.text = request.suggestedName
    }
    onOpened: {
        nameField.forceActiveFocus()
        // The name without its extension is selected, ready to be typed over.
        const dot = nameField.text.lastIndexOf(".")
        nameField.select(0, dot > 0 ? dot : nameField.text.length)
    }
    onCancelled: answered("")
    onReturnPressed: save()

    // Return saves, and never replaces: while the question stands only its Replace button does.
    function save() {
        if (String(replacing) !== "") return
        const file = folderPlace.savedFile(nameField.text, request.extension)
        if (String(file) === "") return
        if (folderPlace.exists(file)) {
            replacing = file
            keepButton.forceActiveFocus()
            return
        }
        finish(file)
    }
    function finish(file) {
        replacing = ""
        answered(file)
    }

    ChooserFolder {
        id: folderPlace
        onFolderChanged: dialog.replacing = ""
    }

    Text {
        objectName: "saveDialogTitle"
        Layout.fillWidth: true
        text: dialog.asked ? dialog.request.message : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.headline
        font.weight: Font.DemiBold
        color: Theme.text
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            text: FileChoiceWords.name
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
        }
        TextField {
            id: nameField
            objectName: "saveDialogName"
            Layout.fillWidth: true
            selectByMouse: true
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            Accessible.name: FileChoiceWords.name
            onTextEdited: dialog.replacing = ""
            onAccepted: dialog.save()
            background: Rectangle {
                implicitHeight: 28
                radius: 5
                color: Theme.card
                border.color: nameField.activeFocus ? Theme.accent : Theme.hairline
            }
        }
    }
    Text {
        objectName: "saveDialogKind"
        visible: text !== ""
        Layout.fillWidth: true
        text: dialog.asked ? dialog.request.filterName : ""
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        color: Theme.secondaryText
    }
    FolderBrowser {
        Layout.fillWidth: true
        place: folderPlace
        showFiles: true
        extension: dialog.asked ? dialog.request.extension : ""
        onFilePicked: (name) => {
            nameField.text = name
            dialog.replacing = ""
            nameField.forceActiveFocus()
        }
    }

    // The question before a file is replaced.
    Rectangle {
        objectName: "saveDialogReplace"
        visible: String(dialog.replacing) !== ""
        Layout.fillWidth: true
        implicitHeight: replaceColumn.implicitHeight + 20
        radius: 8
        color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.14)
        ColumnLayout {
            id: replaceColumn
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8
            Text {
                objectName: "saveDialogReplaceQuestion"
                Layout.fillWidth: true
                text: String(dialog.replacing) !== "" ? folderPlace.replaceQuestion(dialog.replacing) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                DialogButton {
                    id: keepButton
                    objectName: "saveDialogKeep"
                    text: FileChoiceWords.cancel
                    onClicked: {
                        dialog.replacing = ""
                        nameField.forceActiveFocus()
                    }
                }
                DialogButton {
                    objectName: "saveDialogReplaceButton"
                    text: FileChoiceWords.replace
                    destructive: true
                    onClicked: dialog.finish(dialog.replacing)
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogButton {
            objectName: "saveDialogCancel"
            text: FileChoiceWords.cancel
            minimumWidth: 80
            onClicked: dialog.answered("")
        }
        DialogButton {
            objectName: "saveDialogSave"
            text: FileChoiceWords.save
            prominent: true
            minimumWidth: 80
            enabled: String(dialog.replacing) === "" && nameField.text.trim() !== ""
            onClicked: dialog.save()
        }
    }
}
