pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Agent

// The results of a run that is over: its answer, its e-mail drafts (never sent) and the buttons that hand
// them on, and Done.
ColumnLayout {
    id: results
    required property AgentSheetView agent
    readonly property bool answered: agent.run !== null && agent.run.answered

    spacing: 12

    component Box: Rectangle {
        default property alias content: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 20
        radius: 8
        color: Theme.card
        ColumnLayout {
            id: inner
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 6
        }
    }

    Box {
        objectName: "agentResultBox"
        visible: results.answered
        Text {
            Layout.fillWidth: true
            text: AgentWords.resultHeading
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.headline
            font.weight: Font.DemiBold
            color: Theme.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        TextEdit {
            objectName: "agentResult"
            Layout.fillWidth: true
            text: results.answered ? results.agent.run.finalText : ""
            readOnly: true
            selectByMouse: true
            activeFocusOnTab: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.text
            selectionColor: Theme.selection
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            FocusRing { shown: parent.activeFocus }
        }
    }

    Repeater {
        model: results.agent.drafts
        delegate: Box {
            id: card
            required property agentDraft modelData
            required property int index
            objectName: "agentDraft"
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Icon { name: "envelope"; size: Theme.callout; color: Theme.text; Layout.alignment: Qt.AlignTop }
                Text {
                    Layout.fillWidth: true
                    text: card.modelData.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
            }
            Text {
                objectName: "agentDraftBody"
                Layout.fillWidth: true
                text: card.modelData.body
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 6
                elide: Text.ElideRight
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.text
            }
            RowLayout {
                spacing: 8
                DialogButton {
                    objectName: "agentOpenInMail"
                    text: AgentWords.openInMail
                    onClicked: results.agent.openDraft(card.index)
                }
                DialogButton {
                    objectName: "agentCopyDraft"
                    text: AgentWords.copy
                    onClicked: results.agent.copyDraft(card.index)
                }
            }
        }
    }

    RowLayout {
        visible: results.agent.mailProblem !== ""
        Layout.fillWidth: true
        spacing: 6
        Icon {
            name: "exclamationmark.triangle.fill"
            size: Theme.callout
            color: Theme.warning
            Layout.alignment: Qt.AlignTop
        }
        Text {
            objectName: "agentMailProblem"
            Layout.fillWidth: true
            text: results.agent.mailProblem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.warning
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        DialogButton {
            objectName: "agentReview"
            visible: results.agent.reviewLabel.length > 0
            text: results.agent.reviewLabel
            onClicked: results.agent.review()
        }
        DialogButton {
            objectName: "agentAddToChat"
            visible: results.answered
            text: AgentWords.addToChat
            onClicked: results.agent.addToChat()
        }
        Item { Layout.fillWidth: true }
        DialogButton {
            objectName: "agentDone"
            text: AgentWords.done
            onClicked: results.agent.close()
        }
    }
}
