pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Chat

// Three small buttons of the chat header that turn the open chat into to-dos, calendar events or Library
// pages. Beside both side columns they show only their symbols; all three rest while an extraction runs.
Row {
    id: quick
    objectName: "quickButtons"
    spacing: 4

    EmptyStateView {
        id: rules
        model: ChatScreenState
    }
    ChatActionsView {
        id: actions
        model: ChatScreenState
    }

    // A disabled button gets no hover of its own: the holder shows why it is disabled.
    component QuickButton: DisabledTip {
        id: holder
        property string text
        property string symbol
        property bool works: false
        signal activated()
        control: b
        Button {
            id: b
            anchors.fill: parent
            text: holder.text
            objectName: "quick_" + holder.text
            enabled: holder.works
            onClicked: holder.activated()
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            padding: 4
            leftPadding: 8
            rightPadding: 8
            Accessible.name: text
            Accessible.description: holder.tip
            hoverEnabled: true
            // The holder speaks while the button is disabled; the button itself while it works.
            ToolTip.visible: b.hovered && b.enabled && holder.tip.length > 0
            ToolTip.text: holder.tip
            ToolTip.delay: 600
            background: Rectangle {
                implicitHeight: 22
                radius: 5
                color: b.down ? Theme.selection : Theme.card
                border.color: b.visualFocus ? Theme.accent : Theme.edge
                opacity: b.enabled ? 1 : 0.5
            }
            contentItem: Row {
                spacing: 4
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: holder.symbol
                    size: 12
                    color: Theme.text
                }
                Text {
                    visible: !rules.quickIconOnly
                    text: b.text
                    textFormat: Text.PlainText
                    font: b.font
                    color: Theme.text
                }
            }
        }
    }

    QuickButton {
        text: ChatWords.toDo
        symbol: "checklist"
        works: actions.quick.toDo
        tip: ChatWords.toDoHelp
        onActivated: actions.runQuick("toDo")
    }
    QuickButton {
        text: ChatWords.calendar
        symbol: "calendar.badge.plus"
        works: actions.quick.calendar
        tip: ChatWords.calendarHelp
        onActivated: actions.runQuick("calendar")
    }
    QuickButton {
        text: ChatWords.save
        symbol: "tray.and.arrow.down"
        works: actions.quick.save
        tip: actions.saveHint
        onActivated: actions.runQuick("save")
    }
}
