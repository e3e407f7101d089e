import QtQuick
import QtQuick.Dialogs
import Orvik

// The open panel the model asks for. A Linux file chooser has no message area, so the message is its
// title, on one line. The window loads it from this file the first time a panel is asked for, so that the
// dialogs' module comes with it rather than with the window.
FileDialog {
    id: panel
    required property ContentView view
    objectName: "filePanel"
    readonly property bool up: panel.view?.filePanel.up ?? false
    title: up ? panel.view.filePanel.message.replace(/\n/g, " ") : ""
    acceptLabel: up ? panel.view.filePanel.confirmTitle : ""
    fileMode: FileDialog.OpenFiles
    onUpChanged: if (up) open()
    Component.onCompleted: if (up) open()
    onAccepted: panel.view.answerFilePanel(selectedFiles)
    onRejected: panel.view.answerFilePanel([])
}
