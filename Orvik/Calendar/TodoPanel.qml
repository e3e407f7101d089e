pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Orvik
import Orvik.Calendar

// The to-do list of the side panel: the add field (Return adds), the button that finds action items in the
// open chat, the person filter, the open items, the done ones under "Done" with "Clear done", and a
// footer. The add field takes the keyboard focus when the "Add a To-do…" command asks for it.
ColumnLayout {
    id: panel
    objectName: "todoPanel"
    spacing: 14

    TodoPanelView {
        id: todo
        objectName: "todoPanelView"
        model: CalendarState
    }

    Connections {
        target: CalendarState
        // Each side panel, docked and floating, has its list: only the one that shows takes the keys. Which one
        // shows is known once the command is done: a panel hidden over its page comes back for the to-do.
        function onTodoFocusTokenChanged() { Qt.callLater(panel.takeFocusIfShown) }
    }
    function takeFocusIfShown() { if (addField.visible) addField.forceActiveFocus() }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: addRow.implicitHeight + 16
        radius: 8
        color: Theme.card
        border.color: addField.activeFocus ? Theme.accent : Theme.edge
        border.width: 1
        RowLayout {
            id: addRow
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 6
            Icon { name: "plus.circle"; size: Theme.body; color: Theme.secondaryText }
            TextField {
                id: addField
                objectName: "todoAddField"
                Layout.fillWidth: true
                placeholderText: CalendarWords.addPlaceholder
                placeholderTextColor: Theme.secondaryText
                selectByMouse: true
                padding: 0
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                Accessible.name: CalendarWords.addPlaceholder
                background: Item {}
                onAccepted: {
                    todo.add(text)
                    text = ""
                }
            }
        }
    }

    Button {
        id: extract
        objectName: "todoExtract"
        Layout.fillWidth: true
        enabled: todo.canExtract
        text: todo.busy ? CalendarWords.extracting : CalendarWords.extract
        Accessible.name: text
        Accessible.description: CalendarWords.extractHelp
        hoverEnabled: true
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: CalendarWords.extractHelp
        contentItem: RowLayout {
            spacing: 6
            opacity: extract.enabled ? 1 : 0.5
            Icon {
                visible: !todo.busy
                name: "sparkles"
                size: Theme.callout
                color: Theme.text
            }
            BusyIndicator {
                visible: todo.busy
                running: todo.busy
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
            }
            Text {
                Layout.fillWidth: true
                text: extract.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.text
            }
        }
        background: Rectangle {
            implicitHeight: 28
            radius: 6
            color: extract.down ? Theme.selection : Theme.card
            border.color: extract.visualFocus ? Theme.accent : Theme.edge
            border.width: extract.visualFocus ? 1.5 : 1
        }
        onClicked: todo.extract()
    }

    RowLayout {
        visible: todo.filterNames.length > 0
        spacing: 6
        Text {
            text: CalendarWords.show
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
        }
        PlainComboBox {
            objectName: "todoFilter"
            Layout.fillWidth: true
            model: [CalendarWords.everyone, CalendarWords.mine, ...todo.filterNames]
            currentIndex: todo.filterIndex
            Accessible.name: CalendarWords.show
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            onActivated: (index) => todo.filterIndex = index
        }
    }

    Text {
        objectName: "todoEmpty"
        visible: todo.empty
        text: CalendarWords.emptyList
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.secondaryText
    }

    Repeater {
        model: todo.rows
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: TodoRowKind.Item
                TodoRow {
                    Layout.fillWidth: true
                    panel: todo
                    onAskForName: (item) => giveDialog.make().todo = item
                }
            }
            DelegateChoice {
                roleValue: TodoRowKind.DoneHeader
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Text {
                        Layout.fillWidth: true
                        text: CalendarWords.done
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.secondaryText
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Button {
                        id: clearDone
                        objectName: "todoClearDone"
                        flat: true
                        padding: 2
                        text: CalendarWords.clearDone
                        Accessible.name: text
                        contentItem: Text {
                            text: clearDone.text
                            textFormat: Text.PlainText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption
                            font.underline: clearDone.hovered || clearDone.visualFocus
                            color: Theme.secondaryText
                        }
                        background: Item {}
                        onClicked: todo.clearDone()
                    }
                }
            }
        }
    }

    Text {
        objectName: "todoFooter"
        Layout.fillWidth: true
        Layout.topMargin: 6
        text: CalendarWords.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        color: Theme.secondaryText
    }

    MadeOnDemand {
        id: giveDialog
        host: panel
        source: Qt.resolvedUrl("GiveDialog.qml")
        properties: ({ panel: todo })
    }
}
