import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik

// The app's own folder chooser, shown where the desktop has no portal to show its own. It says what the
// folder is for (its title), starts in the request's folder, lists the folders there, and its confirming
// button takes the folder it is in, which the line above the buttons names. `request` is the folder
// panel's request, not up while nothing is asked. Answers `answered`
// once per request: the folder, or an empty URL for Cancel.
SheetPopup {
    id: dialog
    required property panelRequest request
    signal answered(url folder)

    readonly property bool asked: request.up

    shown: asked
    preferredWidth: 520
    onAboutToShow: folderPlace.folder = request.startFolder
    onOpened: browser.focusList()
    onCancelled: answered("")
    onReturnPressed: answered(folderPlace.folder)

    ChooserFolder { id: folderPlace }

    Text {
        objectName: "folderChooserTitle"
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
    FolderBrowser {
        id: browser
        Layout.fillWidth: true
        place: folderPlace
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Icon { name: "folder.fill"; size: Theme.body; color: Theme.accent }
        Text {
            objectName: "folderChooserChosen"
            Layout.fillWidth: true
            text: folderPlace.name
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            font.weight: Font.DemiBold
            color: Theme.text
        }
        DialogButton {
            objectName: "folderChooserCancel"
            text: FileChoiceWords.cancel
            minimumWidth: 80
            onClicked: dialog.answered("")
        }
        DialogButton {
            objectName: "folderChooserAccept"
            text: dialog.asked ? dialog.request.confirmTitle : ""
            prominent: true
            minimumWidth: 80
            onClicked: dialog.answered(folderPlace.folder)
        }
    }
}
