import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Calendar

// The one form in which a calendar event is made or changed: title, all day, start and end, repeat and
// its last day, place and notes. Nothing is stored before Save, which Return presses while the title is
// not blank; Escape cancels; Delete shows for a saved event only.
SheetPopup {
    id: sheet
    objectName: "eventEditSheet"

    readonly property EventEditView editor: EventEditView { model: CalendarState }

    shown: editor.shown
    // Wide enough for the longest date the pickers show ("Wednesday, 16 December 2026" and its time).
    preferredWidth: Math.max(400, Math.max(startRow.implicitWidth, endRow.implicitWidth, lastDayRow.implicitWidth)
                                  + leftPadding + rightPadding + 12)
    onReturnPressed: sheet.editor.save()
    onOpened: titleField.forceActiveFocus()
    onCancelled: editor.cancel()

    component CheckRow: CheckBox {
        id: check
        Accessible.name: text
        contentItem: Text {
            leftPadding: check.indicator.width + check.spacing
            text: check.text
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
        }
    }

    SheetHeading {
        objectName: "eventHeading"
        text: sheet.editor.isNew ? CalendarWords.newEvent : CalendarWords.event
    }
    SheetField {
        id: titleField
        objectName: "eventTitle"
        placeholderText: CalendarWords.title
        text: sheet.editor.title
        onTextEdited: sheet.editor.title = text
        onAccepted: sheet.editor.save()
    }
    CheckRow {
        objectName: "eventAllDay"
        text: CalendarWords.allDay
        checked: sheet.editor.allDay
        onToggled: sheet.editor.allDay = checked
    }
    RowLayout {
        id: startRow
        spacing: 8
        FieldLabel { text: CalendarWords.starts }
        DateTimePicker {
            objectName: "eventStart"
            label: CalendarWords.starts
            value: sheet.editor.start
            showsTime: !sheet.editor.allDay
            onPicked: (chosen) => sheet.editor.start = chosen
        }
    }
    RowLayout {
        id: endRow
        spacing: 8
        FieldLabel { text: CalendarWords.ends }
        DateTimePicker {
            objectName: "eventEnd"
            label: CalendarWords.ends
            value: sheet.editor.end
            minimumDate: sheet.editor.start
            showsTime: !sheet.editor.allDay
            onPicked: (chosen) => sheet.editor.end = chosen
        }
    }
    RowLayout {
        spacing: 8
        FieldLabel { text: CalendarWords.repeat }
        PlainComboBox {
            id: repeat
            objectName: "eventRepeat"
            Layout.fillWidth: true
            model: sheet.editor.repeatTitles
            currentIndex: sheet.editor.repeatIndex
            Accessible.name: CalendarWords.repeat
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            onActivated: (index) => sheet.editor.repeatIndex = index
        }
    }
    CheckRow {
        objectName: "eventStopRepeating"
        visible: sheet.editor.repeatIndex !== 0
        text: CalendarWords.stopRepeating
        checked: sheet.editor.hasUntil
        onToggled: sheet.editor.hasUntil = checked
    }
    RowLayout {
        id: lastDayRow
        visible: sheet.editor.repeatIndex !== 0 && sheet.editor.hasUntil
        spacing: 8
        FieldLabel { text: CalendarWords.lastDay }
        DateTimePicker {
            objectName: "eventLastDay"
            label: CalendarWords.lastDay
            value: sheet.editor.until
            showsTime: false
            onPicked: (chosen) => sheet.editor.until = chosen
        }
    }
    SheetNote {
        objectName: "eventLastDayRefused"
        visible: sheet.editor.lastDayRefused
        text: CalendarWords.lastDayTooEarly
        color: Theme.warning
    }
    SheetField {
        objectName: "eventPlace"
        placeholderText: CalendarWords.place
        text: sheet.editor.location
        onTextEdited: sheet.editor.location = text
        onAccepted: sheet.editor.save()
    }
    ScrollView {
        id: notesScroll
        Layout.fillWidth: true
        // From two lines to five, then it scrolls.
        Layout.preferredHeight: Math.min(Math.max(notes.implicitHeight, 2 * notes.lineHeight + 12),
                                         5 * notes.lineHeight + 12)
        TextArea {
            id: notes
            objectName: "eventNotes"
            readonly property real lineHeight: fontMetrics.lineSpacing
            placeholderText: CalendarWords.notes
            placeholderTextColor: Theme.secondaryText
            text: sheet.editor.notes
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            Accessible.name: CalendarWords.notes
            onTextChanged: if (text !== sheet.editor.notes) sheet.editor.notes = text
            KeyNavigation.priority: KeyNavigation.BeforeItem
            KeyNavigation.tab: deleteButton.visible ? deleteButton : cancelButton
            background: Rectangle {
                radius: 5
                color: Theme.card
                border.color: notes.activeFocus ? Theme.accent : Theme.edge
                border.width: notes.activeFocus ? 1.5 : 1
            }
            FontMetrics {
                id: fontMetrics
                font: notes.font
            }
        }
    }
    SheetNote {
        small: true
        text: CalendarWords.storedNote
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        DialogButton {
            id: deleteButton
            objectName: "eventDelete"
            visible: !sheet.editor.isNew
            text: CalendarWords.delete
            destructive: true
            onClicked: sheet.editor.remove()
        }
        Item { Layout.fillWidth: true }
        DialogButton {
            id: cancelButton
            objectName: "eventCancel"
            text: CalendarWords.cancel
            minimumWidth: 80
            onClicked: sheet.editor.cancel()
        }
        DialogButton {
            objectName: "eventSave"
            text: CalendarWords.save
            prominent: true
            minimumWidth: 80
            enabled: sheet.editor.canSave
            opacity: enabled ? 1 : 0.5
            onClicked: sheet.editor.save()
        }
    }
}
