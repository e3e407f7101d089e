import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The hide list that the outbound guard applies before every cloud send: the always-hide words, the
// name-finder switch and the never-flag words, each change saved at once; a try-it box that masks a
// sample as a real send would; and the newest lines of the send history.
FormSection {
    id: editor
    objectName: "hideListEditor"
    header: "Hide before cloud sends"

    HideListFields { id: fields; objectName: "hideListFields"; model: AppModel }
    Component.onCompleted: fields.load()

    component Title: Text {
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        font.weight: Font.DemiBold
        color: Theme.text
    }
    component Caption: Note { size: Theme.caption }
    // A framed multi-line text box of a fixed height that scrolls its text.
    component Box: ScrollView {
        id: box
        property alias text: area.text
        property string accessibleName
        signal edited(string text)
        Layout.fillWidth: true
        clip: true
        PlainTextArea {
            id: area
            objectName: box.objectName + "Area"
            wrapMode: TextEdit.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            selectByMouse: true
            Accessible.name: box.accessibleName
            onTextChanged: box.edited(text)
            background: Rectangle {
                color: Theme.background
                border.width: 1
                border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.3)
            }
        }
    }

    Note {
        text: "Words on this list are swapped for tags like [TERM_1] before anything goes to a cloud model, and your real words come back in the reply on this computer. Local models never need this. The list is stored encrypted on this computer."
    }
    Title { text: "Always hide these words" }
    Caption {
        text: "One per line. For example: a client’s name, a project code name, your home address. Each becomes a tag like [TERM_1] before a cloud send."
    }
    Box {
        objectName: "alwaysHide"
        Layout.preferredHeight: 70
        text: fields.terms
        onEdited: text => fields.terms = text
        accessibleName: "Always hide these words"
    }
    Switch {
        objectName: "findNames"
        Layout.fillWidth: true
        text: "Also look for names of people, places and organizations"
        checked: fields.findNames
        onToggled: fields.findNames = checked
    }
    Caption {
        text: "Uses Orvik’s own word lists and rules on this computer, a heuristic. It can miss names and flag ordinary words, so it never replaces the list above."
    }
    Title { text: "Never flag these words" }
    Caption {
        text: "One per line. For harmless names the name finder flags by mistake, such as your own company’s public name. Only names, places and organizations can go here, never numbers or emails."
    }
    Box {
        objectName: "neverFlag"
        Layout.preferredHeight: 50
        text: fields.never
        onEdited: text => fields.never = text
        accessibleName: "Never flag these words"
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.hairline }

    Title { text: "Test what would be hidden" }
    Caption {
        text: "Type or paste something to see exactly what a cloud model would receive. This uses the same code as a real send, and nothing is sent."
    }
    Box {
        id: trial
        objectName: "trial"
        Layout.preferredHeight: 60
        accessibleName: "Test what would be hidden"
    }
    ColumnLayout {
        id: result
        objectName: "trialResult"
        // Recomputed on every change of the sample and of the hide list.
        readonly property var preview: {
            AppModel.hideList
            return fields.preview(trial.text)
        }
        visible: preview.shown === true
        Layout.fillWidth: true
        spacing: 4
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: sent.implicitHeight + 12
            radius: 6
            color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.12)
            TextEdit {
                id: sent
                objectName: "trialSent"
                x: 6
                y: 6
                width: parent.width - 12
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: result.preview.sent || ""
                font.family: Theme.monoFont
                font.pixelSize: Theme.callout
                color: Theme.text
                selectionColor: Theme.selection
            }
        }
        Caption {
            objectName: "nothingHidden"
            visible: (result.preview.swaps || []).length === 0
            text: "Nothing would be hidden."
        }
        Repeater {
            objectName: "swaps"
            model: result.preview.swaps || []
            Text {
                required property string modelData
                Layout.fillWidth: true
                text: modelData
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.monoFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
        }
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.hairline }

    Title { text: "Send history" }
    Caption {
        text: "A short record of cloud sends where something was found, so you can see what Orvik has been doing. It holds times, who received the message and counts only. It never holds your message or any hidden words, and it is stored encrypted on this computer."
    }
    Caption {
        objectName: "historyEmpty"
        visible: fields.historyLines.length === 0
        text: "Nothing yet."
    }
    Repeater {
        objectName: "historyLines"
        model: fields.historyLines
        Text {
            required property string modelData
            Layout.fillWidth: true
            text: modelData
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.text
        }
    }
    Button {
        objectName: "clearHistory"
        visible: fields.canClearHistory
        text: "Clear send history"
        font.pixelSize: Theme.caption
        onClicked: fields.clearHistory()
    }

    Text {
        objectName: "hideListWarning"
        visible: AppModel.hideListFailed
        Layout.fillWidth: true
        text: "⚠ The saved list couldn’t be read, so cloud sends are paused. The file is kept as it is, so edits here can’t be saved over it."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.orange
    }
}
