import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Library

// One proposed page change in the review: its tick, badge, title and place, why it was proposed and from
// which words of the chat, its warnings, then either the comparison with the revision row or the editor
// of the user's own wording. An unticked card is drawn faint and stays usable. All state is the review's
// (KBReviewView); only the typed instruction and draft live here.
Rectangle {
    id: card
    required property KBReviewView review
    required property int index
    required property bool isNew
    required property string title
    required property string path
    required property string reason
    required property string source
    required property var warnings
    required property bool ticked
    required property bool edited
    required property var excerpt
    required property bool revising
    required property string note
    required property bool offered
    required property bool editing
    required property bool replaces

    objectName: "changeCard_" + path
    width: parent ? parent.width : 0
    height: content.height + 24
    radius: 8
    color: Theme.card
    border.color: Theme.hairline
    opacity: ticked ? 1.0 : 0.5

    function go() {
        if (!card.revising && instruction.text.replace(/^[ \t]+|[ \t]+$/g, "").length > 0)
            card.review.revise(card.index, instruction.text)
    }

    Connections {
        target: card.review
        function onRevised(row) { if (row === card.index) instruction.text = "" }
    }

    component Caption: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        color: Theme.secondaryText
    }
    component SmallButton: DialogButton {
        minimumWidth: 40
        font.pixelSize: Theme.callout
    }

    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: card.width - 24
        spacing: 8

        // The tick, with the header row as its label.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            CheckBox {
                id: tick
                objectName: "tick_" + card.path
                checked: card.ticked
                onToggled: card.review.setTicked(card.index, checked)
                padding: 0
                Accessible.name: ReviewWords.tick + ": " + card.title
                indicator: Rectangle {
                    implicitWidth: 16
                    implicitHeight: 16
                    y: (tick.height - height) / 2
                    radius: 4
                    color: tick.checked ? Theme.accent : Theme.background
                    border.color: tick.visualFocus ? Theme.text : (tick.checked ? Theme.accent : Theme.secondaryText)
                    border.width: tick.visualFocus ? 2 : 1
                    Text {
                        visible: tick.checked
                        anchors.centerIn: parent
                        text: "\u2713"
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.callout
                        font.weight: Font.Bold
                        color: Theme.accentText
                    }
                }
            }
            Rectangle {
                objectName: "badge_" + card.path
                readonly property string label: card.isNew ? ReviewWords.newBadge : ReviewWords.addToBadge
                implicitWidth: badgeText.implicitWidth + 12
                implicitHeight: badgeText.implicitHeight + 4
                radius: height / 2
                color: Qt.rgba((card.isNew ? Theme.green : Theme.blue).r, (card.isNew ? Theme.green : Theme.blue).g,
                               (card.isNew ? Theme.green : Theme.blue).b, 0.2)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: parent.label
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption2
                    font.weight: Font.Bold
                    color: Theme.text
                }
                TapHandler { onTapped: card.review.setTicked(card.index, !card.ticked) }
            }
            Text {
                text: card.title
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.text
                elide: Text.ElideRight
                Layout.maximumWidth: content.width * 0.6
                TapHandler { onTapped: card.review.setTicked(card.index, !card.ticked) }
            }
            Caption {
                text: card.path
                wrapMode: Text.NoWrap
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
        }

        Text {
            visible: card.reason.length > 0
            text: card.reason
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }

        RowLayout {
            visible: card.source.length > 0
            Layout.fillWidth: true
            spacing: 6
            Icon { name: "quote.opening"; size: 11; color: Theme.secondaryText; Layout.alignment: Qt.AlignTop }
            Caption { text: card.source; Layout.fillWidth: true }
        }

        Repeater {
            model: card.warnings
            RowLayout {
                required property string modelData
                Layout.fillWidth: true
                spacing: 6
                Icon { name: "exclamationmark.triangle.fill"; size: 12; color: Theme.orange; Layout.alignment: Qt.AlignTop }
                Text {
                    text: parent.modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.orange
                }
            }
        }

        // The review's header promises additions only: a wording that takes text away says so.
        RowLayout {
            visible: card.replaces && !card.editing
            Layout.fillWidth: true
            spacing: 6
            Icon { name: "exclamationmark.triangle.fill"; size: 12; color: Theme.orange; Layout.alignment: Qt.AlignTop }
            Text {
                objectName: "replaces_" + card.path
                text: ReviewWords.replacesText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.orange
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        // ---- The editor of the user's own wording ----
        ScrollView {
            id: editorScroll
            visible: card.editing
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(140, Math.min(260, editor.implicitHeight))
            // The editor wraps to the card's width: taking the width from the editor's own (which wrapping
            // changes) would loop.
            contentWidth: availableWidth
            PlainTextArea {
                id: editor
                objectName: "editor_" + card.path
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                font.family: Theme.monoFont
                font.pixelSize: Theme.callout
                color: Theme.text
                Accessible.name: ReviewWords.editorLabel
                background: Rectangle {
                    radius: 6
                    color: Theme.background
                    border.color: editor.activeFocus ? Theme.accent : Theme.edge
                }
            }
        }
        RowLayout {
            readonly property string problem: card.editing ? card.review.draftProblem(editor.text) : ""
            id: problemRow
            visible: card.editing && problem.length > 0
            Layout.fillWidth: true
            spacing: 6
            Icon { name: "exclamationmark.triangle.fill"; size: 11; color: Theme.orange; Layout.alignment: Qt.AlignTop }
            Text {
                objectName: "draftProblem_" + card.path
                text: problemRow.problem
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.orange
            }
        }
        RowLayout {
            visible: card.editing
            Layout.fillWidth: true
            spacing: 8
            SmallButton {
                objectName: "useWording_" + card.path
                text: ReviewWords.useMyWording
                enabled: problemRow.problem.length === 0
                onClicked: card.review.useWording(card.index, editor.text)
            }
            SmallButton {
                objectName: "cancelEdit_" + card.path
                text: ReviewWords.cancel
                onClicked: card.review.cancelEditing(card.index)
            }
            Caption { text: ReviewWords.nothingSavedUntilSave; Layout.fillWidth: true }
        }

        // ---- The comparison and the revision row ----
        Column {
            objectName: "excerpt_" + card.path
            visible: !card.editing
            Layout.fillWidth: true
            spacing: 0
            Repeater {
                model: card.excerpt
                Rectangle {
                    required property var modelData
                    width: parent?.width ?? 0
                    height: run.implicitHeight
                    color: modelData.kind === "added" ? Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.16)
                         : modelData.kind === "removed" ? Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.16)
                         : "transparent"
                    TextEdit {
                        id: run
                        width: parent.width
                        text: parent.modelData.text
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        activeFocusOnPress: false
                        wrapMode: TextEdit.Wrap
                        font.family: Theme.monoFont
                        font.pixelSize: Theme.callout
                        color: parent.modelData.kind === "same" ? Theme.secondaryText : Theme.text
                        selectionColor: Theme.selection
                        selectedTextColor: Theme.text
                    }
                }
            }
        }
        RowLayout {
            visible: !card.editing
            Layout.fillWidth: true
            spacing: 8
            TextField {
                id: instruction
                objectName: "instruction_" + card.path
                Layout.fillWidth: true
                enabled: !card.revising
                placeholderText: ReviewWords.instructionPrompt
                placeholderTextColor: Theme.secondaryText
                selectByMouse: true
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.text
                Accessible.name: ReviewWords.instructionPrompt
                // Return asks for the revision and goes no further: the sheet's Return would save the
                // review with the text as it stands.
                Keys.onReturnPressed: card.go()
                Keys.onEnterPressed: card.go()
                background: Rectangle {
                    implicitHeight: 26
                    radius: 5
                    color: Theme.background
                    border.color: instruction.activeFocus ? Theme.accent : Theme.edge
                }
            }
            BusyIndicator {
                visible: card.revising
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            SmallButton {
                objectName: "revise_" + card.path
                text: ReviewWords.revise
                enabled: !card.revising && instruction.text.replace(/^[ \t]+|[ \t]+$/g, "").length > 0
                onClicked: card.go()
            }
        }
        RowLayout {
            visible: !card.editing && (card.note.length > 0 || card.offered)
            Layout.fillWidth: true
            spacing: 8
            Caption {
                objectName: "reviseNote_" + card.path
                text: card.note
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            SmallButton {
                objectName: "useRevision_" + card.path
                visible: card.offered
                text: ReviewWords.useRevision
                onClicked: card.review.useRevision(card.index)
            }
        }
        RowLayout {
            visible: !card.editing
            Layout.fillWidth: true
            spacing: 8
            SmallButton {
                objectName: "editText_" + card.path
                text: card.edited ? ReviewWords.editAgain : ReviewWords.editText
                onClicked: {
                    editor.text = card.review.startEditing(card.index)
                    editor.forceActiveFocus()
                }
            }
            Icon { visible: card.edited; name: "pencil"; size: 11; color: Theme.secondaryText }
            Caption { visible: card.edited; text: ReviewWords.yourWording; wrapMode: Text.NoWrap }
            SmallButton {
                objectName: "backToOriginal_" + card.path
                visible: card.edited
                text: ReviewWords.backToOriginal
                onClicked: card.review.backToOriginal(card.index)
            }
            Item { Layout.fillWidth: true }
        }
    }
}
