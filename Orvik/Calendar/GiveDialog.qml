import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Calendar

// "Give this to-do to…": the to-do's text and a name field holding the keyboard focus; Give (the default)
// hands the to-do to the name as typed, Cancel (also Escape) changes nothing. The panel loads it from this
// file the first time it asks for a name.
DialogFrame {
    id: dialog
    required property TodoPanelView panel
    // The to-do asked about: {key, text}; null while the dialog is not wanted.
    property var todo: null

    objectName: "giveDialog"
    title: CalendarWords.giveTitle
    shown: todo !== null
    parent: Overlay.overlay
    onAboutToShow: field.text = ""
    onOpened: field.forceActiveFocus()
    onCancelled: todo = null

    function give() {
        answer()
        const key = todo.key
        todo = null
        panel.give(key, field.text)
    }

    contentItem: Column {
        spacing: 10
        Text {
            width: 240
            text: dialog.todo ? dialog.todo.text : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.secondaryText
        }
        TextField {
            id: field
            objectName: "giveName"
            width: 240
            implicitHeight: 24
            focus: true
            selectByMouse: true
            placeholderText: CalendarWords.name
            placeholderTextColor: Theme.secondaryText
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            Accessible.name: CalendarWords.name
            onAccepted: dialog.give()
            background: Rectangle {
                radius: 4
                color: Theme.card
                border.color: field.activeFocus ? Theme.accent : Theme.edge
            }
        }
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 20
        topPadding: 0
        Keys.onReturnPressed: dialog.give()
        Keys.onEnterPressed: dialog.give()
        DialogButton {
            objectName: "giveGive"
            text: CalendarWords.give
            prominent: true
            minimumWidth: 80
            onClicked: dialog.give()
        }
        DialogButton {
            objectName: "giveCancel"
            text: CalendarWords.cancel
            minimumWidth: 80
            onClicked: {
                dialog.answer()
                dialog.todo = null
            }
        }
    }
}
