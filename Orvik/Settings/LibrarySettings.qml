pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The Library pane: the sections of the Library (rename, describe, remove, move to the Trash after a
// confirmation), adding one, the page history, the page matcher, and which model updates the Library.
// The model's error line shows here as this window's alert.
SettingsForm {
    id: form
    objectName: "librarySettings"

    LibraryPaneView { id: pane; model: SettingsState }

    FormSection {
        header: LibraryPaneWords.sectionsHeader

        Note {
            objectName: "emptyLibrary"
            visible: pane.sectionCount === 0
            text: LibraryPaneWords.emptyLibrary
        }

        Repeater {
            model: pane.sections
            ColumnLayout {
                id: row
                required property int index
                required property string name
                required property string caption
                required property string description
                required property string defaultDescription
                Layout.fillWidth: true
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                spacing: 4

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Icon { name: "folder.fill"; size: 14; color: Theme.blue }
                    TextField {
                        id: nameField
                        objectName: "sectionName_" + row.index
                        Layout.fillWidth: true
                        text: row.name
                        selectByMouse: true
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.headline
                        font.weight: Font.DemiBold
                        color: Theme.text
                        Accessible.name: LibraryPaneWords.name
                        onTextEdited: pane.rename(row.index, text)
                        background: Rectangle {
                            color: "transparent"
                            radius: 4
                            border.color: nameField.activeFocus ? Theme.accent : "transparent"
                        }
                    }
                    DialogButton {
                        objectName: "sectionRemove_" + row.index
                        text: LibraryPaneWords.remove
                        onClicked: pane.remove(row.index)
                    }
                    DialogButton {
                        id: deleteButton
                        objectName: "sectionDelete_" + row.index
                        text: LibraryPaneWords.deleteSection
                        destructive: true
                        ToolTip.visible: hovered || visualFocus
                        ToolTip.text: LibraryPaneWords.deleteHelp
                        ToolTip.delay: 600
                        onClicked: pane.askDeletion(row.index)
                    }
                }
                Note {
                    size: Theme.caption
                    text: row.caption
                }
                PlainTextArea {
                    id: descriptionField
                    objectName: "sectionDescription_" + row.index
                    Layout.fillWidth: true
                    // At least two lines; it grows with what is typed.
                    Layout.minimumHeight: 2 * font.pixelSize * 1.3 + topPadding + bottomPadding
                    // The user's own words, as typed; the default shows only while there are none.
                    text: row.description
                    placeholderText: row.defaultDescription
                    placeholderTextColor: Theme.secondaryText
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.text
                    Accessible.name: LibraryPaneWords.descriptionPrompt
                    Accessible.description: row.defaultDescription
                    onTextChanged: if (activeFocus && text !== row.description) pane.describe(row.index, text)
                    background: Rectangle {
                        radius: 5
                        color: Theme.background
                        border.color: descriptionField.activeFocus ? Theme.accent : Theme.edge
                    }
                }
            }
        }

        Note {
            size: Theme.caption
            text: LibraryPaneWords.renameCaption
        }
        DialogButton {
            objectName: "addSection"
            text: LibraryPaneWords.addSection
            onClicked: pane.addSection()
        }
        Note {
            text: LibraryPaneWords.sectionsExplanation
        }
    }

    FormSection {
        header: LibraryPaneWords.historyHeader
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: LibraryPaneWords.versionsKept
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                Layout.fillWidth: true
            }
            PlainComboBox {
                objectName: "historyLimit"
                model: pane.historyLabels
                currentIndex: pane.historyIndex
                onActivated: (index) => pane.chooseHistoryLimit(index)
                Accessible.name: LibraryPaneWords.versionsKept
            }
        }
        Note {
            text: LibraryPaneWords.historyExplanation
        }
        DialogButton {
            objectName: "convertHistory"
            text: LibraryPaneWords.convertHistory
            ToolTip.visible: hovered || visualFocus
            ToolTip.text: LibraryPaneWords.convertHelp
            ToolTip.delay: 600
            onClicked: pane.convertHistory()
        }
    }

    FormSection {
        header: LibraryPaneWords.matchingHeader
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: LibraryPaneWords.findsWith
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                Layout.fillWidth: true
            }
            Text {
                objectName: "pageMatchingName"
                text: pane.pageMatchingName
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.secondaryText
            }
        }
        Note {
            text: pane.pageMatchingNote
        }
    }

    FormSection {
        header: LibraryPaneWords.modelHeader
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: LibraryPaneWords.provider
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                Layout.fillWidth: true
            }
            PlainComboBox {
                objectName: "kbProvider"
                model: pane.providers
                currentIndex: pane.providerIndex
                onActivated: (index) => pane.chooseProvider(index)
                Accessible.name: LibraryPaneWords.provider
                implicitWidth: 200
            }
        }
        RowLayout {
            visible: pane.isLocal
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: LibraryPaneWords.model
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                Layout.fillWidth: true
            }
            PlainComboBox {
                objectName: "kbLocalModel"
                model: pane.localModelLabels
                currentIndex: pane.localModelIndex
                displayText: currentIndex < 0 ? "" : currentText
                onActivated: (index) => pane.chooseModel(pane.localModelNames[index])
                Accessible.name: LibraryPaneWords.model
                implicitWidth: 260
            }
        }
        RowLayout {
            visible: !pane.isLocal
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: LibraryPaneWords.modelName
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                Layout.fillWidth: true
            }
            TextField {
                id: modelField
                objectName: "kbModelName"
                text: pane.currentModel
                selectByMouse: true
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                implicitWidth: 260
                Accessible.name: LibraryPaneWords.modelName
                onTextEdited: pane.chooseModel(text)
                background: Rectangle {
                    implicitHeight: 26
                    radius: 5
                    color: Theme.background
                    border.color: modelField.activeFocus ? Theme.accent : Theme.edge
                }
            }
        }
        Note {
            objectName: "kbProviderNote"
            text: pane.providerNote
        }
    }

    // The confirmation of "Delete…", over this window while it is the active one.
    DialogFrame {
        id: deletion
        objectName: "libraryDeletion"
        parent: Overlay.overlay
        shown: pane.deletionAsked && form.Window.active
        title: pane.deletionTitle
        width: 440
        onCancelled: if (form.Window.active) pane.cancelDeletion()
        contentItem: Text {
            text: pane.deletionMessage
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
                objectName: "libraryDeletionCancel"
                minimumWidth: 110
                text: LibraryPaneWords.cancel
                focus: true
                onClicked: {
                    deletion.answer()
                    pane.cancelDeletion()
                }
            }
            DialogButton {
                objectName: "libraryDeletionConfirm"
                minimumWidth: 110
                text: LibraryPaneWords.moveToTrash
                destructive: true
                onClicked: {
                    deletion.answer()
                    pane.confirmDeletion()
                }
            }
        }
    }

    // The model's error line, as this window's alert; dismissing it clears the line.
    DialogFrame {
        id: alert
        objectName: "libraryAlert"
        parent: Overlay.overlay
        shown: pane.errorMessage.length > 0 && !pane.deletionAsked
        title: LibraryPaneWords.alertTitle
        width: 440
        onCancelled: pane.dismissError()
        contentItem: Text {
            objectName: "libraryAlertText"
            text: pane.errorMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.secondaryText
        }
        footer: Row {
            layoutDirection: Qt.RightToLeft
            padding: 20
            topPadding: 0
            DialogButton {
                objectName: "libraryAlertOK"
                minimumWidth: 80
                text: LibraryPaneWords.ok
                prominent: true
                focus: true
                onClicked: {
                    alert.answer()
                    pane.dismissError()
                }
            }
        }
    }
}
