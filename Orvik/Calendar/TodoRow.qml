pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Calendar

// One to-do of the panel: its tick, its text with the person and where it came from, and its menu: move to
// the calendar, give to someone, delete.
RowLayout {
    id: row
    required property TodoPanelView panel
    required property string key
    required property string text
    required property bool done
    required property string assignee
    required property string source
    required property string conversation
    // Asks for a name to give this to-do to ("Someone else…").
    signal askForName(var todo)

    spacing: 10

    IconButton {
        objectName: "todoTick"
        Layout.alignment: Qt.AlignTop
        symbol: row.done ? "checkmark.circle.fill" : "circle"
        symbolSize: Theme.title3
        tint: row.done ? Theme.accent : Theme.secondaryText
        Accessible.name: row.done ? CalendarWords.markNotDone : CalendarWords.markDone
        Accessible.role: Accessible.CheckBox
        Accessible.checked: row.done
        onClicked: row.panel.toggle(row.key)
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 2
        Text {
            objectName: "todoText"
            Layout.fillWidth: true
            text: row.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            font.strikeout: row.done
            color: row.done ? Theme.secondaryText : Theme.text
        }
        Text {
            objectName: "todoPerson"
            Layout.fillWidth: true
            visible: row.assignee !== ""
            text: "@" + row.assignee
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            font.weight: Font.DemiBold
            color: Theme.accent
        }
        AbstractButton {
            id: link
            objectName: "todoSourceLink"
            Layout.fillWidth: true
            visible: row.source !== "" && row.conversation !== ""
            text: row.source
            hoverEnabled: true
            Accessible.name: text
            Accessible.description: CalendarWords.goBackHelp
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: CalendarWords.goBackHelp
            contentItem: RowLayout {
                spacing: 3
                Icon { name: "arrow.uturn.backward"; size: Theme.caption; color: Theme.accent }
                Text {
                    Layout.fillWidth: true
                    text: link.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    font.underline: link.hovered || link.visualFocus
                    color: Theme.accent
                }
            }
            background: Rectangle {
                color: "transparent"
                radius: 3
                border.width: link.visualFocus ? 1.5 : 0
                border.color: Theme.accent
            }
            onClicked: row.panel.openConversation(row.conversation)
        }
        Text {
            objectName: "todoSource"
            Layout.fillWidth: true
            visible: row.source !== "" && row.conversation === ""
            text: row.source
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
        }
    }

    IconButton {
        id: actions
        objectName: "todoActions"
        Layout.alignment: Qt.AlignTop
        symbol: "ellipsis.circle"
        symbolSize: Theme.title3
        help: CalendarWords.actionsHelp
        onClicked: (menu.make() as Menu).popup(actions, 0, actions.height)
        Keys.onDownPressed: (menu.make() as Menu).popup(actions, 0, actions.height)

        // Made when first asked for.
        MadeOnDemand {
            id: menu
            host: actions
            FittedMenu {
                objectName: "todoMenu"
                PlainMenuItem {
                    objectName: "todoMove"
                    text: CalendarWords.moveToCalendar
                    onTriggered: row.panel.moveToCalendar(row.key)
                }
                FittedMenu {
                    id: giveMenu
                    objectName: "todoGiveMenu"
                    title: CalendarWords.giveTo
                    PlainMenuItem {
                        objectName: "todoGiveMe"
                        text: CalendarWords.me
                        onTriggered: row.panel.give(row.key, null)
                    }
                    Instantiator {
                        model: row.panel.people
                        delegate: PlainMenuItem {
                            required property string modelData
                            objectName: "todoGive_" + modelData
                            text: modelData
                            onTriggered: row.panel.give(row.key, modelData)
                        }
                        onObjectAdded: (index, object) => giveMenu.insertItem(index + 1, object)
                        onObjectRemoved: (index, object) => giveMenu.removeItem(object)
                    }
                    PlainMenuItem {
                        objectName: "todoGiveSomeone"
                        text: CalendarWords.someoneElse
                        onTriggered: row.askForName({ key: row.key, text: row.text })
                    }
                }
                MenuSeparator {}
                MenuItem {
                    id: deleteItem
                    objectName: "todoDelete"
                    text: CalendarWords.delete
                    onTriggered: row.panel.remove(row.key)
                    contentItem: Text {
                        text: deleteItem.text
                        textFormat: Text.PlainText
                        font: deleteItem.font
                        color: Theme.warning
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
