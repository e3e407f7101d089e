pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Library

// The add-section sheet: the section's name (typed or one of four ideas), its starting structure with the
// folders it lays out, what belongs in it, then "Choose Folder…", which asks for the folder and adds the
// section. A refused folder keeps the sheet open with the sentence and everything as typed; each showing
// starts empty.
Popup {
    id: sheet
    required property ContentView view

    readonly property bool up: Sheets.holds(Sheets.up, "addWiki")
    onUpChanged: up ? open() : close()
    Component.onCompleted: if (up) open()
    onAboutToShow: {
        nameField.text = ""
        structure.currentIndex = 0
        descriptionField.text = ""
        rules.reset()
    }
    onOpened: nameField.forceActiveFocus()
    onClosed: Sheets.closeSheet("addWiki")

    function chooseFolder() {
        if (rules.canChoose(nameField.text))
            rules.choose(nameField.text, structure.currentValue, descriptionField.text)
    }

    AddWikiSheetView {
        id: rules
        model: LibraryState
        onAdded: sheet.close()
    }

    objectName: "addWikiSheet"
    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: rules.adding ? Popup.NoAutoClose : Popup.CloseOnEscape
    padding: 20
    width: 440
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

    contentItem: ColumnLayout {
        spacing: 14

        Text {
            text: LibraryWords.addSectionTitle
            textFormat: Text.PlainText
            font.family: Theme.titleFont
            font.weight: Font.Bold
            font.pixelSize: Theme.title2
            color: Theme.text
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        TextField {
            id: nameField
            objectName: "addWikiName"
            Layout.fillWidth: true
            placeholderText: LibraryWords.namePrompt
            placeholderTextColor: Theme.secondaryText
            selectByMouse: true
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            enabled: !rules.adding
            Accessible.name: LibraryWords.namePrompt
            onAccepted: sheet.chooseFolder()
            background: Rectangle {
                implicitHeight: 26
                radius: 5
                color: Theme.card
                border.color: nameField.activeFocus ? Theme.accent : Theme.edge
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6
            Caption { text: LibraryWords.ideas; height: 28; verticalAlignment: Text.AlignVCenter; wrapMode: Text.NoWrap }
            Repeater {
                model: [LibraryWords.suggestionPersonal, LibraryWords.suggestionTeam, LibraryWords.suggestionPrivate,
                        LibraryWords.suggestionShared]
                DialogButton {
                    required property string modelData
                    objectName: "addWikiIdea_" + modelData
                    text: modelData
                    enabled: !rules.adding
                    minimumWidth: 40
                    font.pixelSize: Theme.caption
                    onClicked: nameField.text = modelData
                }
            }
            Caption { text: LibraryWords.typeYourOwn; height: 28; verticalAlignment: Text.AlignVCenter; wrapMode: Text.NoWrap }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: LibraryWords.startingStructure
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
            }
            PlainComboBox {
                id: structure
                objectName: "addWikiStructure"
                Layout.fillWidth: true
                model: rules.templates
                textRole: "name"
                valueRole: "id"
                enabled: !rules.adding
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                Accessible.name: LibraryWords.startingStructure
            }
        }

        Text {
            objectName: "addWikiTemplateNote"
            readonly property string note: rules.templateNote(structure.currentValue === undefined ? "" : structure.currentValue)
            visible: note.length > 0
            text: note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }

        ScrollView {
            Layout.fillWidth: true
            // From two to four lines, then it scrolls.
            Layout.preferredHeight: Math.min(Math.max(descriptionField.contentHeight, 2 * descriptionField.font.pixelSize * 1.3),
                                             4 * descriptionField.font.pixelSize * 1.3) + descriptionField.topPadding
                                    + descriptionField.bottomPadding
            TextArea {
                id: descriptionField
                objectName: "addWikiDescription"
                placeholderText: LibraryWords.descriptionPrompt
                placeholderTextColor: Theme.secondaryText
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                enabled: !rules.adding
                Accessible.name: LibraryWords.descriptionPrompt
                KeyNavigation.priority: KeyNavigation.BeforeItem
                KeyNavigation.tab: cancelButton
                background: Rectangle {
                    radius: 5
                    color: Theme.card
                    border.color: descriptionField.activeFocus ? Theme.accent : Theme.edge
                }
            }
        }

        Caption {
            Layout.fillWidth: true
            text: LibraryWords.descriptionNote
        }

        // A refused folder: the sentence stays here while the sheet is open, beside the banner of the window.
        Text {
            objectName: "addWikiRefusal"
            visible: rules.refusal.length > 0
            text: rules.refusal
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.warning
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            DialogButton {
                id: cancelButton
                objectName: "addWikiCancel"
                text: LibraryWords.cancel
                minimumWidth: 80
                enabled: !rules.adding
                onClicked: sheet.close()
            }
            Item { Layout.fillWidth: true }
            BusyIndicator {
                visible: rules.adding
                running: visible
                implicitWidth: 20
                implicitHeight: 20
            }
            DialogButton {
                objectName: "addWikiChoose"
                text: LibraryWords.chooseFolder
                prominent: true
                minimumWidth: 120
                enabled: !rules.adding && rules.canChoose(nameField.text)
                onClicked: sheet.chooseFolder()
            }
        }
    }
}
