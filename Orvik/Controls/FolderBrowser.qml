pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Orvik

// The folder a chooser is in and what it holds: a row to go up or home with the folder's path, then its
// folders and, with `showFiles`, its files ending in `extension`. A click, Return or Space on a folder goes
// into it; on a file it picks the file's name; Backspace goes up. A row to make a new folder here closes it.
ColumnLayout {
    id: browser
    required property ChooserFolder place
    property bool showFiles: false
    property string extension: ""
    signal filePicked(string name)

    function focusList() { list.forceActiveFocus() }

    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        IconButton {
            objectName: "chooserUp"
            symbol: "arrow.up"
            help: FileChoiceWords.up
            tint: Theme.text
            enabled: browser.place.canGoUp
            onClicked: browser.place.up()
        }
        Text {
            objectName: "chooserPath"
            Layout.fillWidth: true
            text: browser.place.path
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: FileChoiceWords.folder + " " + text
        }
        DialogButton {
            objectName: "chooserHome"
            text: FileChoiceWords.home
            onClicked: browser.place.goHome()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 200
        Layout.minimumHeight: 96
        radius: 6
        color: Theme.card
        border.color: list.activeFocus ? Theme.accent : Theme.hairline
        border.width: list.activeFocus ? 1.5 : 1

        ListView {
            id: list
            objectName: "chooserList"
            anchors.fill: parent
            anchors.margins: 2
            clip: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            currentIndex: count > 0 ? 0 : -1
            Accessible.role: Accessible.List
            Accessible.name: FileChoiceWords.folders
            ScrollBar.vertical: ScrollBar {}

            model: FolderListModel {
                id: entries
                folder: browser.place.folder
                showDirsFirst: true
                showDotAndDotDot: false
                showHidden: false
                showFiles: browser.showFiles
                caseSensitive: false
                nameFilters: browser.extension !== "" ? ["*" + browser.extension] : []
                sortCaseSensitive: false
            }

            function choose(index) {
                if (index < 0 || index >= count) return
                if (entries.isFolder(index)) browser.place.enter(entries.get(index, "fileName"))
                else browser.filePicked(entries.get(index, "fileName"))
            }
            Keys.onReturnPressed: choose(currentIndex)
            Keys.onEnterPressed: choose(currentIndex)
            Keys.onSpacePressed: choose(currentIndex)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Backspace) {
                    browser.place.up()
                    event.accepted = true
                }
            }

            delegate: Rectangle {
                id: entry
                required property int index
                required property string fileName
                required property bool fileIsDir
                objectName: "chooserEntry_" + fileName
                width: ListView.view.width
                height: 26
                radius: 4
                color: ListView.isCurrentItem && list.activeFocus ? Theme.selection : "transparent"
                Accessible.role: Accessible.ListItem
                Accessible.name: fileName
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 6
                    Icon {
                        name: entry.fileIsDir ? "folder.fill" : "doc.text"
                        size: Theme.body
                        color: entry.fileIsDir ? Theme.accent : Theme.secondaryText
                    }
                    Text {
                        Layout.fillWidth: true
                        text: entry.fileName
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.body
                        color: entry.fileIsDir ? Theme.text : Theme.secondaryText
                    }
                }
                TapHandler {
                    onTapped: {
                        list.currentIndex = entry.index
                        list.choose(entry.index)
                    }
                }
            }
        }
        Text {
            visible: list.count === 0 && entries.status === FolderListModel.Ready
            anchors.centerIn: parent
            text: FileChoiceWords.emptyFolder
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
    }

    // A new folder, made here and gone into.
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TextField {
            id: newFolder
            objectName: "chooserNewFolderName"
            Layout.fillWidth: true
            placeholderText: FileChoiceWords.newFolderName
            placeholderTextColor: Theme.secondaryText
            selectByMouse: true
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            Accessible.name: FileChoiceWords.newFolderName
            onAccepted: makeButton.clicked()
            background: Rectangle {
                implicitHeight: 28
                radius: 5
                color: Theme.card
                border.color: newFolder.activeFocus ? Theme.accent : Theme.hairline
            }
        }
        DialogButton {
            id: makeButton
            objectName: "chooserMakeFolder"
            text: FileChoiceWords.newFolder
            enabled: newFolder.text.trim() !== ""
            onClicked: if (browser.place.makeFolder(newFolder.text)) newFolder.clear()
        }
    }
    Text {
        objectName: "chooserProblem"
        visible: browser.place.problem !== ""
        Layout.fillWidth: true
        text: browser.place.problem
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.warning
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
