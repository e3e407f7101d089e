import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Documents

// The create-file sheet: describe the document and have it drafted from the chat (or start from a blank
// page), then edit title and body with a preview, pick the format and save it where the user says. Each
// showing starts afresh from the documents state's seed; closing it in any way clears the seed.
Popup {
    id: sheet
    required property ContentView view

    readonly property bool up: Sheets.holds(Sheets.up, "createFile")
    onUpChanged: up ? open() : close()
    Component.onCompleted: if (up) open()
    onAboutToShow: rules.start()
    onOpened: focusFirst()
    onClosed: {
        // A save dialog still asking goes with the sheet, as a Cancel.
        if (rules.savePanel.asked) rules.answerSavePanel("")
        Sheets.closeSheet("createFile")
    }

    function focusFirst() {
        if (rules.drafted) titleField.forceActiveFocus()
        else instructionField.forceActiveFocus()
    }
    // Return answers the step's one default button, and only while it is enabled.
    function defaultAction() {
        if (!rules.drafted) { if (draftButton.enabled) rules.makeDraft() }
        else if (saveButton.enabled) rules.save()
    }

    CreateFileSheetView {
        id: rules
        objectName: "createFileRules"
        model: DocumentsState
        linkColour: Theme.accent
        onSaved: sheet.close()
        onStepChanged: Qt.callLater(sheet.focusFirst)
    }

    objectName: "createFileSheet"
    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    padding: 20
    width: Math.min(640, parent ? parent.width - 40 : 640)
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

    component Segment: Button {
        id: segment
        checkable: true
        autoExclusive: true
        Layout.fillWidth: true
        Accessible.name: text
        contentItem: Text {
            text: segment.text
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: segment.checked ? Theme.accentText : Theme.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitHeight: 24
            radius: 5
            color: segment.checked ? Theme.accent : "transparent"
            border.color: segment.visualFocus ? (segment.checked ? Theme.background : Theme.text) : "transparent"
            border.width: 2
        }
    }

    // The save dialog the model asks for, where the desktop's own is not shown.
    SaveDialog {
        objectName: "createFileSavePanel"
        request: rules.savePanel
        onAnswered: (file) => rules.answerSavePanel(file)
    }

    contentItem: ColumnLayout {
        spacing: 12
        Keys.onReturnPressed: sheet.defaultAction()
        Keys.onEnterPressed: sheet.defaultAction()

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: DocumentsWords.createFileTitle
                textFormat: Text.PlainText
                font.family: Theme.titleFont
                font.weight: Font.Bold
                font.pixelSize: Theme.title2
                color: Theme.text
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            DialogButton {
                objectName: "createFileClose"
                text: CommonWords.close
                onClicked: sheet.close()
            }
        }

        // The describe step.
        Text {
            visible: !rules.drafted
            Layout.fillWidth: true
            text: DocumentsWords.describeNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
        ScrollView {
            visible: !rules.drafted
            Layout.fillWidth: true
            // From two to four lines, then it scrolls.
            Layout.preferredHeight: Math.min(Math.max(instructionField.contentHeight, 2 * instructionField.font.pixelSize * 1.3),
                                             4 * instructionField.font.pixelSize * 1.3) + instructionField.topPadding
                                    + instructionField.bottomPadding
            PlainTextArea {
                id: instructionField
                objectName: "createFileInstruction"
                text: rules.instruction
                onTextChanged: rules.instruction = text
                placeholderText: DocumentsWords.instructionPrompt
                placeholderTextColor: Theme.secondaryText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                Accessible.name: DocumentsWords.instructionPrompt
                // Return drafts; Shift+Return starts a new line.
                Keys.onReturnPressed: (event) => {
                    if (event.modifiers & Qt.ShiftModifier) event.accepted = false
                    else sheet.defaultAction()
                }
                Keys.onEnterPressed: sheet.defaultAction()
                background: Rectangle {
                    radius: 5
                    color: Theme.card
                    border.color: instructionField.activeFocus ? Theme.accent : Theme.edge
                }
            }
        }
        RowLayout {
            visible: !rules.drafted
            Layout.fillWidth: true
            spacing: 10
            DialogButton {
                id: draftButton
                objectName: "createFileDraft"
                text: rules.working ? "" : DocumentsWords.draftIt
                Accessible.name: DocumentsWords.draftIt
                prominent: true
                minimumWidth: 90
                enabled: !rules.working && rules.canDraft
                onClicked: rules.makeDraft()
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: rules.working
                    running: visible
                    implicitWidth: 18
                    implicitHeight: 18
                }
            }
            Caption {
                objectName: "createFileWritingWith"
                visible: rules.working
                text: rules.writingWith
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Item { visible: !rules.working; Layout.fillWidth: true }
            DialogButton {
                objectName: "createFileBlank"
                text: DocumentsWords.startBlank
                onClicked: rules.drafted = true
            }
        }
        RowLayout {
            visible: !rules.drafted && rules.problem.length > 0
            Layout.fillWidth: true
            spacing: 6
            Icon { name: "exclamationmark.triangle.fill"; color: Theme.warning; size: 14 }
            Text {
                objectName: "createFileProblem"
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

        // The edit step.
        TextField {
            id: titleField
            objectName: "createFileTitle"
            visible: rules.drafted
            Layout.fillWidth: true
            text: rules.title
            onTextEdited: rules.title = text
            placeholderText: DocumentsWords.titlePrompt
            placeholderTextColor: Theme.secondaryText
            selectByMouse: true
            font.family: Theme.uiFont
            font.pixelSize: Theme.headline
            font.weight: Font.DemiBold
            color: Theme.text
            Accessible.name: DocumentsWords.titlePrompt
            background: Rectangle {
                implicitHeight: 28
                radius: 5
                color: Theme.card
                border.color: titleField.activeFocus ? Theme.accent : Theme.edge
            }
        }
        Rectangle {
            visible: rules.drafted
            Layout.preferredWidth: 180
            implicitHeight: 28
            radius: 6
            color: Theme.card
            border.color: Theme.hairline
            Accessible.role: Accessible.PageTabList
            Accessible.name: DocumentsWords.editOrPreview
            RowLayout {
                anchors.fill: parent
                anchors.margins: 2
                spacing: 2
                Segment {
                    objectName: "createFileEdit"
                    text: DocumentsWords.edit
                    checked: !rules.preview
                    onClicked: rules.preview = false
                }
                Segment {
                    objectName: "createFilePreview"
                    text: DocumentsWords.preview
                    checked: rules.preview
                    onClicked: rules.preview = true
                }
            }
        }
        Rectangle {
            visible: rules.drafted
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 120
            Layout.preferredHeight: 280
            color: Theme.card
            border.color: Theme.hairline
            border.width: 1

            ScrollView {
                id: editorScroll
                visible: !rules.preview
                anchors.fill: parent
                anchors.margins: 1
                PlainTextArea {
                    id: bodyField
                    objectName: "createFileBody"
                    text: rules.text
                    onTextChanged: if (text !== rules.text) rules.text = text
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    font.family: Theme.monoFont
                    font.pixelSize: Theme.body
                    color: Theme.text
                    Accessible.name: DocumentsWords.body
                    background: null
                    // Return starts a new line here; Ctrl+Return saves.
                    Keys.onReturnPressed: (event) => {
                        if (event.modifiers & Qt.ControlModifier) sheet.defaultAction()
                        else event.accepted = false
                    }
                    Keys.onEnterPressed: (event) => { event.accepted = false }
                }
            }
            ScrollView {
                objectName: "createFilePreviewPane"
                visible: rules.preview
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                contentWidth: availableWidth
                // The text's margins are part of what scrolls, so its last line comes fully into view.
                contentHeight: previewText.height + 24
                RichText {
                    id: previewText
                    x: 12
                    y: 12
                    chat: rules
                    blocks: rules.blocks
                    maxWidth: Math.max(40, parent ? parent.width - 24 : 40)
                }
            }
        }
        Caption {
            visible: rules.drafted
            Layout.fillWidth: true
            text: DocumentsWords.markdownHelp
        }
        RowLayout {
            visible: rules.drafted
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: DocumentsWords.format
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
            }
            PlainComboBox {
                id: formatPicker
                objectName: "createFileFormat"
                Layout.preferredWidth: 220
                Layout.maximumWidth: 300
                model: rules.formats
                textRole: "name"
                valueRole: "value"
                currentIndex: rules.formatIndex
                onActivated: (index) => rules.format = rules.formats[index].value
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                Accessible.name: DocumentsWords.format
            }
            Item { Layout.fillWidth: true }
            DialogButton {
                objectName: "createFileDraftAgain"
                visible: rules.offersDraftAgain
                text: DocumentsWords.draftAgain
                onClicked: rules.drafted = false
            }
            DialogButton {
                id: saveButton
                objectName: "createFileSave"
                text: DocumentsWords.saveAs
                prominent: true
                minimumWidth: 90
                enabled: rules.canSave
                onClicked: rules.save()
            }
        }
    }
}
