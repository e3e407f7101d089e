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
    header: SettingsWords.hideHeader

    HideListFields { id: fields; objectName: "hideListFields"; model: GuardState; sample: trial.text }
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
        text: SettingsWords.hideNote
    }
    Title { text: SettingsWords.alwaysHide }
    Caption {
        text: SettingsWords.alwaysHideHelp
    }
    Box {
        objectName: "alwaysHide"
        Layout.preferredHeight: 70
        text: fields.terms
        onEdited: text => fields.terms = text
        accessibleName: SettingsWords.alwaysHide
    }
    Switch {
        objectName: "findNames"
        Layout.fillWidth: true
        text: SettingsWords.findNames
        checked: fields.findNames
        onToggled: fields.findNames = checked
    }
    Caption {
        text: SettingsWords.findNamesHelp
    }
    Title { text: SettingsWords.neverFlag }
    Caption {
        text: SettingsWords.neverFlagHelp
    }
    Box {
        objectName: "neverFlag"
        Layout.preferredHeight: 50
        text: fields.never
        onEdited: text => fields.never = text
        accessibleName: SettingsWords.neverFlag
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.hairline }

    Title { text: SettingsWords.trial }
    Caption {
        text: SettingsWords.trialHelp
    }
    Box {
        id: trial
        objectName: "trial"
        Layout.preferredHeight: 60
        accessibleName: SettingsWords.trial
    }
    ColumnLayout {
        id: result
        objectName: "trialResult"
        // Worked out off the main thread for each sample and hide list.
        readonly property var preview: fields.trial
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
            text: SettingsWords.nothingHidden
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

    Title { text: SettingsWords.sendHistory }
    Caption {
        text: SettingsWords.sendHistoryHelp
    }
    Caption {
        objectName: "historyEmpty"
        visible: fields.historyLines.length === 0
        text: SettingsWords.nothingYet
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
        text: SettingsWords.clearHistory
        font.pixelSize: Theme.caption
        onClicked: fields.clearHistory()
    }

    Text {
        objectName: "hideListWarning"
        visible: GuardState.hideListFailed
        Layout.fillWidth: true
        text: SettingsWords.hideListUnreadable
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.orange
    }
}
