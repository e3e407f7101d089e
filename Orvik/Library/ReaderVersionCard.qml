import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Library

// One stored version of the open page: its date, "Compare" (or "Hide changes" while its comparison is
// open) and "Restore this version"; under it, while open, what a restore would change.
Rectangle {
    id: card
    required property var modelData
    required property int index
    required property ReaderView view
    // A control of the card took the focus by keyboard.
    signal focused(Item item)

    objectName: "versionCard"
    implicitHeight: content.implicitHeight + 20
    radius: 8
    color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.12)

    ColumnLayout {
        id: content
        x: 10
        y: 10
        width: card.width - 20
        spacing: 6

        // The date beside the buttons where the card has room for all three, else above them, wrapping
        // where even the card's whole width is too narrow.
        GridLayout {
            id: head
            readonly property bool roomy: content.width >= dateText.implicitWidth + columnSpacing + buttons.implicitWidth
            Layout.fillWidth: true
            columns: roomy ? 2 : 1
            columnSpacing: 8
            rowSpacing: 6
            Text {
                id: dateText
                objectName: "versionDate"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: card.modelData.date
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.text
            }
            RowLayout {
                id: buttons
                spacing: 8
                DialogButton {
                    id: compareButton
                    objectName: "compare"
                    text: card.modelData.comparing ? ReaderWords.hideChanges : ReaderWords.compare
                    onActiveFocusChanged: if (activeFocus) card.focused(compareButton)
                    onClicked: card.view.compare(card.index)
                }
                DialogButton {
                    id: restoreButton
                    objectName: "restore"
                    text: ReaderWords.restore
                    onActiveFocusChanged: if (activeFocus) card.focused(restoreButton)
                    onClicked: card.view.restore(card.index)
                }
            }
        }

        ColumnLayout {
            objectName: "comparison"
            visible: card.modelData.comparing
            Layout.fillWidth: true
            spacing: 1
            Text {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                wrapMode: Text.Wrap
                text: ReaderWords.restoringWould
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
            // A positioner, not the layout, stacks the rows: a row's height follows its wrapped text as the
            // width changes, which a layout that sets the width itself does not take up again.
            Column {
                Layout.fillWidth: true
                spacing: 1
                Repeater {
                    model: card.modelData.comparing ? card.view.diffRows : []
                    delegate: Rectangle {
                        id: row
                        required property diffRow modelData
                        objectName: "diffRow"
                        width: parent.width
                        height: line.contentHeight + 2
                        color: modelData.kind === "added" ? Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.18)
                             : modelData.kind === "removed" ? Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.18)
                             : "transparent"
                        TextEdit {
                            id: line
                            x: 4
                            y: 1
                            width: row.width - 8
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            text: row.modelData.text
                            textFormat: TextEdit.PlainText
                            font.family: Theme.monoFont
                            font.pixelSize: Theme.callout
                            color: row.modelData.kind === "same" ? Theme.secondaryText : Theme.text
                            selectionColor: Theme.selection
                        }
                    }
                }
            }
        }
    }
}
