pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Calendar

// A date, or a date and a time, chosen with the keyboard or the mouse. The day button opens a month of
// days: the arrow keys move by a day or a week, Page Up and Page Down by a month, Return or Space picks,
// Escape closes. The hour and minute fields take typed numbers or the arrow keys. No day before
// `minimumDate` (when set) can be chosen. The control never changes `value` itself: it reports each choice
// through `picked`, and its owner decides.
FocusScope {
    id: picker
    property date value: new Date()
    property bool showsTime: true
    // The earliest moment that can be chosen; undefined for none.
    property var minimumDate: undefined
    // The accessible name of the control (its label).
    property string label
    signal picked(date value)

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    activeFocusOnTab: false
    // The month goes with the picker: a sheet closing while it is open takes it away too.
    onVisibleChanged: if (!visible) month.close()

    function dayStart(d) { return new Date(d.getFullYear(), d.getMonth(), d.getDate()) }
    function allowed(d) { return picker.minimumDate === undefined || dayStart(d) >= dayStart(picker.minimumDate) }
    // `d` with the value's time of day, moved up to the minimum when it lies before it.
    function choose(d) {
        let chosen = new Date(d.getFullYear(), d.getMonth(), d.getDate(), picker.value.getHours(), picker.value.getMinutes())
        if (picker.minimumDate !== undefined && chosen < picker.minimumDate)
            chosen = new Date(picker.minimumDate.getTime())
        picker.picked(chosen)
    }
    function chooseTime(hours, minutes) {
        const v = picker.value
        let chosen = new Date(v.getFullYear(), v.getMonth(), v.getDate(), hours, minutes)
        if (picker.minimumDate !== undefined && chosen < picker.minimumDate)
            chosen = new Date(picker.minimumDate.getTime())
        picker.picked(chosen)
    }

    RowLayout {
        id: row
        spacing: 6

        Button {
            id: dayButton
            objectName: picker.objectName + "Day"
            focus: true
            activeFocusOnTab: true
            text: picker.value.toLocaleDateString(Qt.locale(), Locale.LongFormat)
            Accessible.name: picker.label
            Accessible.description: text
            contentItem: Text {
                text: dayButton.text
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: 26
                radius: 6
                color: dayButton.down ? Theme.selection : Theme.card
                border.color: dayButton.visualFocus ? Theme.accent : Theme.edge
                border.width: dayButton.visualFocus ? 1.5 : 1
            }
            onClicked: month.show()
            Keys.onDownPressed: month.show()
        }

        TimeField {
            id: hours
            objectName: picker.objectName + "Hour"
            visible: picker.showsTime
            to: 23
            value: picker.value.getHours()
            Accessible.name: picker.label + " " + CalendarWords.hour
            onValueModified: picker.chooseTime(value, minutes.value)
        }
        Text {
            visible: picker.showsTime
            text: ":"
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
        }
        TimeField {
            id: minutes
            objectName: picker.objectName + "Minute"
            visible: picker.showsTime
            to: 59
            value: picker.value.getMinutes()
            Accessible.name: picker.label + " " + CalendarWords.minute
            onValueModified: picker.chooseTime(hours.value, value)
        }
    }

    Popup {
        id: month
        objectName: picker.objectName + "Month"
        // The day the keys move over; the month on show is its month.
        property date cursor: new Date()

        function show() {
            cursor = picker.dayStart(picker.value)
            open()
        }
        function move(days, months) {
            let next = new Date(cursor.getFullYear(), cursor.getMonth() + months, cursor.getDate() + days)
            if (months !== 0 && next.getDate() !== cursor.getDate())
                next = new Date(cursor.getFullYear(), cursor.getMonth() + months + 1, 0)
            if (picker.allowed(next))
                cursor = next
            else if (picker.minimumDate !== undefined)
                cursor = picker.dayStart(picker.minimumDate)
        }
        function pick(d) {
            if (!picker.allowed(d))
                return
            picker.choose(d)
            close()
            dayButton.forceActiveFocus()
        }

        y: picker.height + 4
        padding: 10
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: dayButton.forceActiveFocus()
        background: Rectangle {
            radius: 8
            color: Theme.background
            border.color: Theme.hairline
        }

        contentItem: ColumnLayout {
            id: monthColumn
            spacing: 6
            focus: true
            Keys.onLeftPressed: month.move(-1, 0)
            Keys.onRightPressed: month.move(1, 0)
            Keys.onUpPressed: month.move(-7, 0)
            Keys.onDownPressed: month.move(7, 0)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_PageUp) month.move(0, -1)
                else if (event.key === Qt.Key_PageDown) month.move(0, 1)
                else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
                    month.pick(month.cursor)
                else return
                event.accepted = true
            }
            Accessible.role: Accessible.Table
            Accessible.name: CalendarWords.chooseDay

            RowLayout {
                Layout.fillWidth: true
                IconButton {
                    objectName: picker.objectName + "PreviousMonth"
                    symbol: "chevron.left"
                    help: CalendarWords.previousMonth
                    focusPolicy: Qt.NoFocus
                    onClicked: month.move(0, -1)
                }
                Text {
                    objectName: picker.objectName + "MonthTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: Qt.locale().standaloneMonthName(month.cursor.getMonth()) + " " + month.cursor.getFullYear()
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                IconButton {
                    objectName: picker.objectName + "NextMonth"
                    symbol: "chevron.right"
                    help: CalendarWords.nextMonth
                    focusPolicy: Qt.NoFocus
                    onClicked: month.move(0, 1)
                }
            }
            // The weekday names and the grid both follow the window's locale, as Qt.locale() does.
            DayOfWeekRow {
                Layout.fillWidth: true
                delegate: Text {
                    required property string shortName
                    text: shortName
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
            }
            MonthGrid {
                id: grid
                Layout.fillWidth: true
                month: month.cursor.getMonth()
                year: month.cursor.getFullYear()
                delegate: Rectangle {
                    id: cell
                    required property var model
                    objectName: picker.objectName + "Cell" + (model.month === grid.month ? model.day : "")
                    readonly property bool current: model.year === month.cursor.getFullYear()
                                                    && model.month === month.cursor.getMonth()
                                                    && model.day === month.cursor.getDate()
                    // The cell's day at local midnight (the grid's own date is midnight in UTC).
                    readonly property date day: new Date(model.year, model.month, model.day)
                    readonly property bool chosen: picker.dayStart(picker.value).getTime() === day.getTime()
                    readonly property bool open: picker.allowed(day)
                    implicitWidth: 30
                    implicitHeight: 24
                    radius: 4
                    color: chosen ? Theme.accent : "transparent"
                    border.width: current ? 1.5 : 0
                    border.color: Theme.accent
                    Text {
                        anchors.centerIn: parent
                        text: cell.model.day
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.callout
                        color: cell.chosen ? Theme.accentText : Theme.text
                        opacity: !cell.open ? 0.3 : (cell.model.month === grid.month ? 1 : 0.5)
                    }
                    // Takes the click whole, so nothing under the month sees it.
                    MouseArea {
                        anchors.fill: parent
                        onClicked: month.pick(cell.day)
                    }
                }
            }
        }
    }
}
