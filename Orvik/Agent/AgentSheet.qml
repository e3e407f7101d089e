import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Agent

// The agent's sheet: the goal, the plan, the go-ahead, the log of the steps, the approval of each step
// that changes something and, once the run is over, its results. It shows the agent state's current run;
// every button calls one agent operation. Escape presses the header's button (Stop, then Close); Return
// presses the one default button the phase shows.
SheetPopup {
    id: sheet
    required property ContentView view

    readonly property AgentSheetView agent: AgentSheetView { model: AgentState }
    readonly property var run: agent.run
    readonly property bool asking: run !== null && run.asking

    shown: agent.shown
    onOpened: focusFirst()
    onClosed: Sheets.closeSheet("agent")

    Connections {
        target: sheet.agent
        function onPhaseChanged() { if (sheet.opened) Qt.callLater(sheet.focusFirst) }
        function onRunChanged() { if (sheet.opened) Qt.callLater(sheet.focusFirst) }
    }
    onAskingChanged: if (opened) Qt.callLater(focusFirst)

    // The control a phase starts at: the goal field, Run, Approve, or the header's button (also without a run).
    function focusFirst() {
        if (!run) headerButton.forceActiveFocus()
        else if (agent.phase === "enterGoal") goalField.forceActiveFocus()
        else if (asking) approveButton.forceActiveFocus()
        else if (agent.phase === "planReady") runButton.forceActiveFocus()
        else headerButton.forceActiveFocus()
    }
    function pressDefault() {
        if (!run) return
        if (agent.phase === "enterGoal") agent.makePlan()
        else if (agent.phase === "planReady") agent.runPlan()
        else if (asking) agent.answer(true)
    }

    objectName: "agentSheet"
    escapeCloses: false
    onEscapePressed: run ? agent.stopOrClose() : agent.close()
    onReturnPressed: pressDefault()
    padding: 22
    preferredWidth: run ? 620 : noRun.implicitWidth + 2 * padding + 36

    component Callout: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.text
    }
    component Heading: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.headline
        font.weight: Font.DemiBold
        color: Theme.text
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Text {
        id: noRun
        objectName: "agentNoRun"
        visible: !sheet.run
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 18
        Layout.bottomMargin: 18
        text: AgentWords.noRun
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: Theme.body
        color: Theme.text
    }

    // ---- Header ----
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Icon { name: "figure.walk.motion"; size: Theme.title2; color: Theme.text }
        Text {
            Layout.fillWidth: true
            text: AgentWords.title
            textFormat: Text.PlainText
            font.family: Theme.titleFont
            font.pixelSize: Theme.title2
            font.bold: true
            color: Theme.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        DialogButton {
            id: headerButton
            objectName: "agentHeaderButton"
            text: sheet.agent.going ? AgentWords.stop : AgentWords.close
            onClicked: sheet.agent.stopOrClose()
        }
    }

    // ---- Goal ----
    Callout {
        visible: sheet.agent.phase === "enterGoal"
        text: AgentWords.explanation
        color: Theme.secondaryText
    }
    PlainTextArea {
        id: goalField
        objectName: "agentGoalField"
        visible: sheet.agent.phase === "enterGoal"
        Layout.fillWidth: true
        Layout.minimumHeight: 2 * font.pixelSize * 1.4 + topPadding + bottomPadding
        Layout.maximumHeight: 5 * font.pixelSize * 1.4 + topPadding + bottomPadding
        wrapMode: TextEdit.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.body
        color: Theme.text
        placeholderText: AgentWords.goalPlaceholder
        placeholderTextColor: Theme.secondaryText
        Accessible.name: AgentWords.goalField
        text: sheet.run ? sheet.run.goal : ""
        onTextChanged: if (sheet.run && text !== sheet.run.goal) sheet.agent.setGoal(text)
        background: Rectangle {
            radius: 6
            color: Theme.card
            border.color: goalField.activeFocus ? Theme.accent : Theme.edge
            border.width: goalField.activeFocus ? 1.5 : 1
        }
    }
    RowLayout {
        visible: sheet.agent.phase === "enterGoal"
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        DialogButton {
            objectName: "agentMakePlan"
            text: AgentWords.makePlan
            prominent: enabled
            enabled: sheet.agent.canPlan
            onClicked: sheet.agent.makePlan()
        }
    }
    Callout {
        objectName: "agentGoalLine"
        visible: sheet.run !== null && sheet.agent.phase !== "enterGoal"
        text: sheet.agent.goalLine
        font.weight: Font.DemiBold
    }

    // ---- Planning ----
    RowLayout {
        visible: sheet.agent.phase === "planning"
        spacing: 8
        BusyIndicator {
            running: visible
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
        Callout {
            objectName: "agentPlanningLine"
            text: sheet.agent.planningLine
        }
    }

    // ---- Plan ----
    Rectangle {
        objectName: "agentPlanBox"
        visible: sheet.agent.planLines.length > 0
        Layout.fillWidth: true
        implicitHeight: planColumn.implicitHeight + 20
        radius: 8
        color: Theme.card
        ColumnLayout {
            id: planColumn
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 4
            Heading { text: AgentWords.planHeading }
            Repeater {
                model: sheet.agent.planLines
                delegate: Callout {
                    required property string modelData
                    text: modelData
                }
            }
        }
    }

    // ---- Go-ahead ----
    Callout {
        visible: sheet.agent.phase === "planReady"
        text: AgentWords.goAheadNote
        color: Theme.secondaryText
    }
    RowLayout {
        visible: sheet.agent.phase === "planReady"
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        DialogButton {
            id: runButton
            objectName: "agentRun"
            text: AgentWords.run
            prominent: true
            onClicked: sheet.agent.runPlan()
        }
    }

    // ---- Log ----
    AgentLogBox {
        objectName: "agentLog"
        visible: count > 0
        Layout.fillWidth: true
        rows: sheet.agent.logRows
    }

    // ---- Working: the model decides the next step ----
    RowLayout {
        objectName: "agentWorking"
        visible: sheet.agent.phase === "running" && !sheet.asking
        spacing: 8
        BusyIndicator {
            running: visible
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
        Callout {
            objectName: "agentWorkingLine"
            text: sheet.agent.workingLine
            color: Theme.secondaryText
        }
    }

    // ---- Approval ----
    Rectangle {
        objectName: "agentApproval"
        visible: sheet.asking
        Layout.fillWidth: true
        implicitHeight: approvalColumn.implicitHeight + 24
        radius: 10
        color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.14)
        ColumnLayout {
            id: approvalColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            Heading { text: AgentWords.approveHeading }
            Callout {
                objectName: "agentApprovalSentence"
                text: sheet.asking ? sheet.run.pendingApproval : ""
            }
            RowLayout {
                Layout.fillWidth: true
                DialogButton {
                    objectName: "agentDecline"
                    text: AgentWords.decline
                    onClicked: sheet.agent.answer(false)
                }
                Item { Layout.fillWidth: true }
                DialogButton {
                    id: approveButton
                    objectName: "agentApprove"
                    text: AgentWords.approve
                    prominent: true
                    onClicked: sheet.agent.answer(true)
                }
            }
        }
    }

    // ---- Error ----
    RowLayout {
        visible: sheet.agent.errorLine.length > 0
        Layout.fillWidth: true
        spacing: 6
        Icon {
            name: "exclamationmark.triangle.fill"
            size: Theme.callout
            color: Theme.warning
            Layout.alignment: Qt.AlignTop
        }
        Callout {
            objectName: "agentError"
            text: sheet.agent.errorLine
            color: Theme.warning
        }
    }

    // ---- Results ----
    AgentResults {
        visible: sheet.agent.over
        Layout.fillWidth: true
        agent: sheet.agent
    }
}
