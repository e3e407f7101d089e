pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Library

// The open page as a column at most 760 wide, centred: title, location and date, tags, the rendered
// text, "Linked from", the stored versions and the actions. The arrow and page keys scroll it; a control
// that takes the focus by Tab is scrolled into sight.
Flickable {
    id: flick
    objectName: "readerPage"
    required property ReaderView view
    signal deleteAsked()

    contentWidth: width
    contentHeight: column.height + 20
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    activeFocusOnTab: true
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

    function scrollBy(delta) {
        contentY = Math.max(0, Math.min(contentHeight - height, contentY + delta))
    }
    // Brings `item` (inside the column) into sight.
    function reveal(item) {
        const top = item.mapToItem(column, 0, 0).y + 20
        if (top < contentY) contentY = Math.max(0, top - 12)
        else if (top + item.height > contentY + height) contentY = Math.min(contentHeight - height, top + item.height - height + 12)
    }
    Keys.onUpPressed: scrollBy(-40)
    Keys.onDownPressed: scrollBy(40)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_PageDown || event.key === Qt.Key_Space) scrollBy(height * 0.9)
        else if (event.key === Qt.Key_PageUp) scrollBy(-height * 0.9)
        else if (event.key === Qt.Key_Home) contentY = 0
        else if (event.key === Qt.Key_End) scrollBy(contentHeight)
        else return
        event.accepted = true
    }

    // A new page starts at its top.
    Connections {
        target: flick.view
        function onChanged() { if (flick.shownLocation !== flick.view.location) { flick.shownLocation = flick.view.location; flick.contentY = 0 } }
    }
    property string shownLocation

    Rectangle {
        anchors.fill: parent
        visible: flick.activeFocus
        color: "transparent"
        border.color: Theme.accent
        border.width: 1.5
        z: 2
    }

    ColumnLayout {
        id: column
        y: 20
        x: Math.max(0, (flick.width - width) / 2)
        width: Math.min(760, flick.width)
        spacing: 18

        // The way back to the chat a page was opened from (its citations, a page link); Alt+Left too.
        DialogButton {
            id: backToChat
            objectName: "backToChat"
            visible: flick.view.canReturnToChat
            Layout.topMargin: 12
            Layout.leftMargin: 24
            text: "\u2039 " + ReaderWords.backToChat
            Accessible.name: ReaderWords.backToChat
            onClicked: flick.view.returnToChat()
        }
        Shortcut {
            sequence: "Alt+Left"
            enabled: flick.visible && flick.view.canReturnToChat
            onActivated: flick.view.returnToChat()
        }

        ColumnLayout {
            Layout.topMargin: 24
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.fillWidth: true
            spacing: 4
            TextEdit {
                objectName: "readerTitle"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                text: flick.view.title
                textFormat: TextEdit.PlainText
                font.family: Theme.titleFont
                font.weight: Theme.titleWeight
                font.pixelSize: 30
                color: Theme.text
                selectionColor: Theme.selection
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "readerLocation"
                    text: flick.view.location
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    Layout.maximumWidth: column.width - 48
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
                Text {
                    objectName: "readerUpdated"
                    visible: text.length > 0
                    text: flick.view.updated
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
            }
            Text {
                objectName: "readerTags"
                visible: text.length > 0
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: flick.view.tags
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
        }

        RichText {
            objectName: "readerBody"
            Layout.preferredWidth: maxWidth
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            chat: flick.view
            blocks: flick.view.blocks
            maxWidth: Math.max(40, Math.min(680, column.width - 48))
        }

        ColumnLayout {
            objectName: "linkedFrom"
            visible: flick.view.backlinks.length > 0
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.fillWidth: true
            spacing: 6
            Text {
                text: ReaderWords.linkedFrom
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Repeater {
                model: flick.view.backlinks
                delegate: AbstractButton {
                    id: link
                    required property var modelData
                    objectName: "backlink"
                    Layout.maximumWidth: column.width - 48
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    text: modelData.label
                    Accessible.name: text
                    onActiveFocusChanged: if (activeFocus) flick.reveal(link)
                    onClicked: flick.view.openBacklink(modelData.path)
                    contentItem: Text {
                        text: link.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.body
                        font.underline: link.hovered || link.visualFocus
                        color: Theme.accent
                    }
                    background: Rectangle {
                        color: "transparent"
                        radius: 3
                        border.width: link.visualFocus ? 1.5 : 0
                        border.color: Theme.accent
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }
        }

        ColumnLayout {
            objectName: "history"
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: ReaderWords.history
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Text {
                objectName: "noVersions"
                visible: flick.view.versions.length === 0
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: ReaderWords.noVersions
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.secondaryText
            }
            Repeater {
                model: flick.view.versions
                delegate: ReaderVersionCard {
                    Layout.fillWidth: true
                    view: flick.view
                    onFocused: (item) => flick.reveal(item)
                }
            }
        }

        // One row with room for it, else one button under the other: the column is as wide as its widest
        // row needs, so a row too wide would widen everything above it.
        GridLayout {
            objectName: "readerActions"
            Layout.topMargin: 8
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 24
            Layout.fillWidth: true
            columns: column.width >= 560 ? 4 : 1
            columnSpacing: 8
            rowSpacing: 8
            DialogButton {
                id: revealButton
                objectName: "showInFileManager"
                text: ReaderWords.showInFileManager
                onActiveFocusChanged: if (activeFocus) flick.reveal(revealButton)
                onClicked: flick.view.reveal()
            }
            DialogButton {
                id: obsidianButton
                objectName: "openInObsidian"
                text: ReaderWords.openInObsidian
                onActiveFocusChanged: if (activeFocus) flick.reveal(obsidianButton)
                onClicked: flick.view.openInObsidian()
            }
            Item { Layout.fillWidth: true; visible: parent.columns > 1 }
            DialogButton {
                id: deleteButton
                objectName: "deletePageButton"
                text: ReaderWords.deletePage
                destructive: true
                onActiveFocusChanged: if (activeFocus) flick.reveal(deleteButton)
                onClicked: flick.deleteAsked()
            }
        }
    }
}
