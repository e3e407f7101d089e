import QtQuick
import Orvik

// The folder chooser of a new Library section and of the notes folder, where the desktop's own is not
// shown. The window loads it from this file the first time a folder is asked for, so that the folder
// browser and its folder listing come with it rather than with the window.
FolderChooser {
    id: panel
    required property ContentView view
    objectName: "folderPanel"
    request: panel.view.folderPanel
    onAnswered: (folder) => panel.view.answerFolderPanel(folder)
}
