pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Orvik
import Orvik.Documents

// The import sheet: one document (a file read here, or one already in the chat) becomes Library pages in
// the chosen section and folder, after the Library's review. Each showing starts afresh from the documents state's
// seed; closing it clears the seed, and so does handing the pages to the review.
Popup {
    id: sheet
    required property ContentView view

    readonly property bool up: Sheets.holds(Sheets.up, "importToWiki")
    onUpChanged: up ? open() : close()
    Component.onCompleted: if (up) open()
    onAboutToShow: rules.start()
    onOpened: chooseButton.forceActiveFocus()
    onClosed: Sheets.closeSheet("importToWiki")

    function review() {
        if (rules.hasDocument && reviewButton.enabled) rules.review()
    }

    ImportSheetView {
        id: rules
        objectName: "importRules"
        model: DocumentsState
    }

    objectName: "importToWikiSheet"
    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    padding: 20
    width: Math.min(560, parent ? parent.width - 40 : 560)
    height: Math.min(implicitHeight, parent ? parent.height - 40 : implicitHeight)
    focus: true

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.28) }

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.color: Theme.hairline
    }

    component Caption: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        color: Theme.secondaryText
    }

    // One file, any kind: the reader refuses what it cannot read. The message is the chooser's title.
    FileDialog {
        id: openPanel
        objectName: "importOpenPanel"
        title: DocumentsWords.openPanelMessage
        acceptLabel: DocumentsWords.openPanelButton
        fileMode: FileDialog.OpenFile
        onAccepted: rules.read(selectedFile)
    }

    contentItem: ColumnLayout {
        spacing: 12
        Keys.onReturnPressed: sheet.review()
        Keys.onEnterPressed: sheet.review()

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: DocumentsWords.importTitle
                textFormat: Text.PlainText
                font.family: Theme.titleFont
                font.weight: Font.Bold
                font.pixelSize: Theme.title2
                color: Theme.text
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            DialogButton {
                objectName: "importClose"
                text: CommonWords.close
                onClicked: sheet.close()
            }
        }

        Text {
            Layout.fillWidth: true
            text: DocumentsWords.importNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            DialogButton {
                id: chooseButton
                objectName: "importChooseFile"
                text: rules.hasDocument ? DocumentsWords.chooseDifferentFile : DocumentsWords.chooseFile
                onClicked: openPanel.open()
            }
            Text {
                objectName: "importDocumentLine"
                visible: rules.hasDocument
                Layout.fillWidth: !rules.reading
                text: rules.documentLine
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.secondaryText
            }
            BusyIndicator {
                visible: rules.reading
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            Caption {
                objectName: "importStatus"
                visible: rules.reading
                Layout.fillWidth: true
                text: rules.status.length > 0 ? rules.status : DocumentsWords.reading
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
            }
            Item { visible: !rules.reading && !rules.hasDocument; Layout.fillWidth: true }
        }

        // A document already in the chat, while none is chosen.
        ColumnLayout {
            visible: !rules.hasDocument && rules.chatDocuments.length > 0
            Layout.fillWidth: true
            spacing: 4
            Caption { Layout.fillWidth: true; text: DocumentsWords.orUseChatDocument }
            Repeater {
                model: rules.chatDocuments
                DialogButton {
                    required property chatDocument modelData
                    objectName: "importUse_" + modelData.id
                    text: modelData.label
                    onClicked: rules.useChatDocument(modelData.id)
                }
            }
        }

        // The pages' title, place and size, once a document is chosen.
        TextField {
            id: titleField
            objectName: "importTitle"
            visible: rules.hasDocument
            Layout.fillWidth: true
            text: rules.title
            onTextEdited: rules.title = text
            placeholderText: DocumentsWords.pageTitle
            placeholderTextColor: Theme.secondaryText
            selectByMouse: true
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            Accessible.name: DocumentsWords.pageTitle
            background: Rectangle {
                implicitHeight: 26
                radius: 5
                color: Theme.card
                border.color: titleField.activeFocus ? Theme.accent : Theme.edge
            }
        }
        GridLayout {
            visible: rules.hasDocument
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 8
            rowSpacing: 8
            Text {
                text: DocumentsWords.section
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
            }
            PlainComboBox {
                objectName: "importSection"
                Layout.fillWidth: true
                model: rules.sections
                textRole: "name"
                valueRole: "id"
                currentIndex: rules.sectionIndex
                onActivated: rules.chooseSection(currentValue)
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                Accessible.name: DocumentsWords.section
            }
            Text {
                text: DocumentsWords.folder
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
            }
            PlainComboBox {
                id: folderPicker
                objectName: "importFolder"
                Layout.fillWidth: true
                model: [DocumentsWords.topLevel, ...rules.folders]
                currentIndex: rules.folder.length === 0 ? 0 : [...rules.folders].indexOf(rules.folder) + 1
                onActivated: (index) => rules.folder = index === 0 ? "" : rules.folders[index - 1]
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                Accessible.name: DocumentsWords.folder
            }
        }
        Caption {
            objectName: "importEstimate"
            visible: rules.hasDocument
            Layout.fillWidth: true
            text: rules.estimateLine
        }
        RowLayout {
            visible: rules.hasDocument && rules.wasTruncated
            Layout.fillWidth: true
            spacing: 6
            Icon { name: "info.circle"; color: Theme.warning; size: 12 }
            Text {
                objectName: "importTruncated"
                Layout.fillWidth: true
                text: DocumentsWords.truncatedNote
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.warning
            }
        }
        RowLayout {
            visible: rules.hasDocument
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            DialogButton {
                id: reviewButton
                objectName: "importReview"
                text: DocumentsWords.reviewPages
                prominent: true
                enabled: rules.canReview && rules.sectionIndex >= 0
                onClicked: rules.review()
            }
        }

        RowLayout {
            visible: rules.problem.length > 0
            Layout.fillWidth: true
            spacing: 6
            Icon { name: "exclamationmark.triangle.fill"; color: Theme.warning; size: 14 }
            Text {
                objectName: "importProblem"
                Layout.fillWidth: true
                text: rules.problem
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.warning
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
    }
}
