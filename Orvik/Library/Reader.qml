import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Library

// The Library place's page: the open page as a readable column (header, text, the pages linking to it,
// its stored versions and its actions), or, with no page open, the Library's home, or without any open
// section the empty state; the notices along the bottom edge.
Rectangle {
    id: reader
    objectName: "reader"
    color: Theme.background
    clip: true

    // The delete confirmation is up.
    property bool confirmDelete: false

    ReaderView {
        id: view
        model: LibraryState
        linkColour: Theme.accent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ReaderPage {
                anchors.fill: parent
                visible: view.state === "page"
                view: view
                onDeleteAsked: reader.confirmDelete = true
            }

            // Made anew each time it is shown, so its zoom, pan and hover start fresh.
            Loader {
                objectName: "libraryHomeLoader"
                anchors.fill: parent
                active: view.state === "home"
                sourceComponent: LibraryHome {
                    objectName: "libraryHome"
                }
            }

            Column {
                objectName: "noLibrary"
                visible: view.state === "empty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 520)
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "books.vertical"
                    size: Theme.largeTitle
                    color: Theme.secondaryText
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: ReaderWords.noLibrary
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.title3
                    color: Theme.text
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: ReaderWords.noLibraryHint
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.secondaryText
                }
            }
        }

        // Only as tall as its lines: a nested layout would otherwise share the height with the page.
        NoticeStack {
            Layout.fillWidth: true
            Layout.fillHeight: false
        }
    }

    DialogFrame {
        id: confirm
        objectName: "deletePage"
        shown: reader.confirmDelete
        title: ReaderWords.deleteTitle
        width: 440
        onCancelled: reader.confirmDelete = false
        contentItem: Text {
            text: ReaderWords.deleteMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.secondaryText
        }
        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: 8
            padding: 20
            topPadding: 0
            DialogButton {
                objectName: "deletePageCancel"
                minimumWidth: 110
                text: ReaderWords.cancel
                focus: true
                onClicked: confirm.close()
            }
            DialogButton {
                objectName: "deletePageConfirm"
                minimumWidth: 110
                text: ReaderWords.deleteConfirm
                destructive: true
                onClicked: {
                    confirm.answer()
                    reader.confirmDelete = false
                    view.deletePage()
                }
            }
        }
    }
}
