pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Orvik
import Orvik.Agent

// The run's log, oldest first, in a box 120 to 260 points tall that scrolls inside itself. New lines
// appear at the bottom without moving what is shown.
ListView {
    id: box
    required property AgentLogRows rows

    model: rows
    implicitHeight: Math.max(120, Math.min(260, contentHeight))
    clip: true
    spacing: 8
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: true
    Accessible.role: Accessible.List
    ScrollBar.vertical: ScrollBar { policy: box.contentHeight > box.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
    Keys.onUpPressed: flick(0, 800)
    Keys.onDownPressed: flick(0, -800)

    // The ring stays on the box while its lines scroll.
    FocusRing { parent: box; gap: 0; shown: box.activeFocus; z: 1 }

    component Line: Text {
        width: box.width - 14
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Marked: RowLayout {
        id: marked
        required property string line
        property string symbol
        width: box.width - 14
        spacing: 6
        Icon { name: marked.symbol; size: Theme.callout; color: Theme.warning; Layout.alignment: Qt.AlignTop }
        Text {
            Layout.fillWidth: true
            text: marked.line
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.warning
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    delegate: DelegateChooser {
        role: "kind"
        DelegateChoice {
            roleValue: AgentLogRows.Step
            Line {
                required property string line
                text: line
                objectName: "agentLogStep"
                font.pixelSize: Theme.callout
                font.weight: Font.DemiBold
                color: Theme.text
            }
        }
        DelegateChoice {
            roleValue: AgentLogRows.Approval
            Marked { objectName: "agentLogApproval"; symbol: "hand.raised.fill" }
        }
        DelegateChoice {
            roleValue: AgentLogRows.Result
            TextEdit {
                required property string line
                text: line
                objectName: "agentLogResult"
                width: box.width - 14
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
                selectionColor: Theme.selection
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        DelegateChoice {
            roleValue: AgentLogRows.Problem
            Marked { objectName: "agentLogProblem"; symbol: "exclamationmark.triangle.fill" }
        }
        DelegateChoice {
            roleValue: AgentLogRows.Note
            Line {
                required property string line
                text: line
                objectName: "agentLogNote"
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
        }
    }
}
