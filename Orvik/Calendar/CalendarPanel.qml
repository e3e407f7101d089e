pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Calendar

// The small month calendar at the foot of the sidebar (compact, see-through) or of the side panel: the
// month with its navigation, new event and full size; the weekday letters; six weeks with a dot under every
// day that has plans; and the selected day's agenda, whose rows open their event and offer Edit… and
// Delete. The calendar and the agenda fold to their headers.
Rectangle {
    id: panel
    property bool compact: false
    readonly property bool folded: AppModel.preferences.calendarCollapsed
    readonly property bool agendaFolded: AppModel.preferences.calendarAgendaHidden
    readonly property int foldTime: SystemMotion.reduced ? 0 : 150

    objectName: compact ? "compactCalendar" : "sideCalendar"
    implicitHeight: content.implicitHeight + 21
    color: compact ? "transparent" : Theme.panel
    clip: true

    CalendarView {
        id: cal
        model: CalendarState
    }

    // The compact form lets what lies beneath show through: a thin veil with the sidebar's colour over it.
    Rectangle {
        anchors.fill: parent
        visible: panel.compact
        color: Theme.card
        opacity: 0.55
    }
    Rectangle {
        anchors.fill: parent
        visible: panel.compact
        color: Theme.sidebar
        opacity: 0.45
    }
    Rectangle {
        width: parent.width
        height: 1
        color: Theme.hairline
    }

    component HeaderButton: IconButton {
        symbolSize: Theme.body
        tint: Theme.text
        Layout.alignment: Qt.AlignVCenter
    }

    // What a day of the grid wears behind its number: today the accent, the selected day the selection
    // colour, and a ring while the keyboard put the focus there. One of each is drawn, under the day it marks.
    component DayMark: Rectangle {
        required property Item day
        required property Item ringed
        visible: day !== null
        x: day?.x ?? 0
        y: day?.y ?? 0
        width: day?.width ?? 0
        height: day?.height ?? 0
        radius: 7
        border.width: day !== null && day === ringed ? 1.5 : 0
    }

    ColumnLayout {
        id: content
        x: 14
        y: 11
        width: parent.width - 28
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            HeaderButton {
                objectName: "calendarFold"
                symbol: panel.folded ? "chevron.up" : "chevron.down"
                symbolSize: 9
                help: panel.folded ? CalendarWords.showCalendar : CalendarWords.foldCalendar
                onClicked: AppModel.preferences.calendarCollapsed = !panel.folded
            }
            Text {
                objectName: "calendarTitle"
                Layout.fillWidth: true
                text: panel.folded ? cal.todayTitle : cal.monthTitle
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                font.weight: Font.DemiBold
                // Smaller first, then on two lines, so the narrowest sidebar still shows the whole month.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.round(Theme.callout * 0.8)
                wrapMode: Text.Wrap
                maximumLineCount: 2
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            // The month's buttons stand close together, so the title keeps room in the narrow sidebar.
            RowLayout {
                spacing: 2
                visible: !panel.folded
                HeaderButton {
                    objectName: "calendarPrevious"
                    symbol: "chevron.left"
                    help: CalendarWords.previousMonth
                    onClicked: cal.shift(-1)
                }
                AbstractButton {
                    id: today
                    objectName: "calendarToday"
                    text: CalendarWords.today
                    padding: 2
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    Accessible.name: CalendarWords.goToToday
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: CalendarWords.goToToday
                    onClicked: cal.goToToday()
                    contentItem: Text {
                        text: today.text
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.text
                        opacity: today.down ? 0.6 : 1
                    }
                    background: Rectangle {
                        color: "transparent"
                        radius: 4
                        border.width: today.visualFocus ? 1.5 : 0
                        border.color: Theme.accent
                    }
                }
                HeaderButton {
                    objectName: "calendarNext"
                    symbol: "chevron.right"
                    help: CalendarWords.nextMonth
                    onClicked: cal.shift(1)
                }
            }
            RowLayout {
                spacing: 2
                HeaderButton {
                    objectName: "calendarNewEvent"
                    symbol: "plus"
                    help: CalendarWords.addEvent
                    onClicked: cal.newEvent()
                }
                HeaderButton {
                    objectName: "calendarFullSize"
                    symbol: "arrow.up.left.and.arrow.down.right"
                    help: CalendarWords.openFullSize
                    tip: CalendarWords.openFullSizeHelp
                    accessibleShortcut: "Ctrl+Y"
                    onClicked: cal.toggleFullSize()
                }
            }
        }

        // Weekday letters, the grid and the agenda fold away under the header.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: panel.folded ? 0 : body.implicitHeight
            visible: Layout.preferredHeight > 0
            clip: true
            Behavior on Layout.preferredHeight { NumberAnimation { duration: panel.foldTime; easing.type: Easing.OutQuad } }

            ColumnLayout {
                id: body
                width: parent.width
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Repeater {
                        model: cal.weekdays
                        delegate: Text {
                            required property string modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData
                            textFormat: Text.PlainText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption2
                            color: Theme.secondaryText
                        }
                    }
                }

                // The days are light items: each a focusable number, with its name for screen readers, its
                // keys and its dot. The marks (DayMark) lie beneath them, and one mouse area takes the clicks
                // for all of them.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: grid.implicitHeight

                    DayMark {
                        day: grid.today
                        ringed: grid.ringed
                        color: Theme.accent
                        border.color: Theme.accentText
                    }
                    DayMark {
                        day: grid.selected !== grid.today ? grid.selected : null
                        ringed: grid.ringed
                        color: Theme.selection
                        border.color: Theme.accent
                    }
                    DayMark {
                        day: grid.ringed !== grid.today && grid.ringed !== grid.selected ? grid.ringed : null
                        ringed: grid.ringed
                        color: "transparent"
                        border.color: Theme.accent
                    }

                    MouseArea {
                        anchors.fill: grid
                        // A click gives its day the focus as it presses, and selects it as it lets go on
                        // the same day.
                        property Item pressedDay: null
                        function dayAt(x, y) {
                            const day = grid.childAt(x, y)
                            return day && day.objectName.startsWith("calendarDay") ? day : null
                        }
                        onPressed: (mouse) => {
                            pressedDay = dayAt(mouse.x, mouse.y)
                            if (!pressedDay) return
                            grid.clicking = true
                            pressedDay.forceActiveFocus(Qt.MouseFocusReason)
                            grid.clicking = false
                        }
                        onClicked: (mouse) => {
                            const day = dayAt(mouse.x, mouse.y)
                            if (day && day === pressedDay) cal.select(day.index)
                        }
                    }

                    Grid {
                        id: grid
                        objectName: "calendarGrid"
                        width: parent.width
                        columns: 7
                        rowSpacing: 2
                        columnSpacing: 0
                        // The days that wear a mark; each day keeps these as it changes.
                        property Item today: null
                        property Item selected: null
                        property Item focused: null
                        property int focusedAt: -1
                        // Whether the focus came by a click, which shows no ring.
                        property bool clicking: false
                        property bool clicked: false
                        readonly property Item ringed: focused !== null && !clicked ? focused : null
                        // The height of a day's number.
                        readonly property real numberHeight: cells.count > 0 ? (cells.itemAt(0) as Text).contentHeight : 0
                        // Tab stops at the selected day; the arrow keys move between the days; Space selects.
                        function focusCell(i) {
                            const cell = cells.itemAt(i)
                            if (cell) cell.forceActiveFocus(Qt.TabFocusReason)
                        }
                        // A day's keys come up to the grid, which moves the focus or selects the day that has it.
                        Keys.onSpacePressed: (event) => { if (grid.focused && !event.isAutoRepeat) cal.select(grid.focusedAt) }
                        Keys.onLeftPressed: if (grid.focused) focusCell(grid.focusedAt - 1)
                        Keys.onRightPressed: if (grid.focused) focusCell(grid.focusedAt + 1)
                        Keys.onUpPressed: if (grid.focused) focusCell(grid.focusedAt - 7)
                        Keys.onDownPressed: if (grid.focused) focusCell(grid.focusedAt + 7)
                        Repeater {
                            id: cells
                            model: cal.cells
                            // The marks find their days as the days are made, then follow them as they change.
                            onItemAdded: (index, item) => {
                                if (item.today) grid.today = item
                                if (item.selected) grid.selected = item
                            }
                            delegate: Text {
                                id: cell
                                required property int index
                                required property int number
                                required property bool inMonth
                                required property bool today
                                required property bool selected
                                required property string label
                                objectName: "calendarDay" + index
                                width: grid.width / 7
                                height: panel.compact ? 23 : 28
                                activeFocusOnTab: index === cal.focusCell
                                Accessible.name: label
                                Accessible.role: Accessible.Button
                                Accessible.focusable: true
                                Accessible.onPressAction: cal.select(index)

                                onTodayChanged: if (today) grid.today = cell; else if (grid.today === cell) grid.today = null
                                onSelectedChanged: if (selected) grid.selected = cell; else if (grid.selected === cell) grid.selected = null
                                onActiveFocusChanged: {
                                    if (activeFocus) {
                                        grid.focused = cell
                                        grid.focusedAt = cell.index
                                        grid.clicked = grid.clicking
                                    } else if (grid.focused === cell) {
                                        grid.focused = null
                                    }
                                }

                                // The number stands centred above its dot (below).
                                topPadding: (height - contentHeight - 5) / 2
                                horizontalAlignment: Text.AlignHCenter
                                text: number
                                textFormat: Text.PlainText
                                font.family: Theme.uiFont
                                font.pixelSize: Theme.caption
                                font.bold: today
                                color: today ? Theme.accentText : inMonth ? Theme.text : Theme.secondaryText
                                opacity: today || inMonth ? 1 : 0.5
                            }
                        }
                    }

                    // The dots under the days that have plans, over the grid: a day of another month is
                    // faded, its dot is not.
                    Repeater {
                        model: cal.cells
                        delegate: Rectangle {
                            required property int index
                            required property bool today
                            required property bool busy
                            readonly property real dayWidth: grid.width / 7
                            readonly property real dayHeight: panel.compact ? 23 : 28
                            objectName: "busyDot"
                            // Centred in its day as an anchored item is, whose centre moves half a point right
                            // in a day of an odd whole width; 1 point under the number, which stands centred
                            // with the dot in its day.
                            readonly property real dayCentre: Math.floor(dayWidth) % 2 ? (dayWidth + 1) / 2 : dayWidth / 2
                            x: (index % 7) * dayWidth + dayCentre - width / 2
                            y: Math.floor(index / 7) * (dayHeight + grid.rowSpacing) + (dayHeight + grid.numberHeight - 3) / 2
                            width: 4
                            height: 4
                            radius: 2
                            visible: busy
                            // On today's accent the dot takes the accent's text colour, so it stays seen.
                            color: today ? Theme.accentText : Theme.accent
                        }
                    }
                }

                AbstractButton {
                    id: agendaHeader
                    objectName: "agendaHeader"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    readonly property string help: panel.agendaFolded ? CalendarWords.showDayPlans : CalendarWords.foldDayPlans
                    Accessible.name: cal.agendaTitle
                    Accessible.description: help
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: help
                    onClicked: AppModel.preferences.calendarAgendaHidden = !panel.agendaFolded
                    background: Rectangle {
                    color: "transparent"
                    radius: 4
                    border.width: agendaHeader.visualFocus ? 1.5 : 0
                    border.color: Theme.accent
                }
                    contentItem: RowLayout {
                        spacing: 4
                        Icon {
                            name: panel.agendaFolded ? "chevron.right" : "chevron.down"
                            size: 8
                            color: Theme.secondaryText
                        }
                        Text {
                            objectName: "agendaTitle"
                            text: cal.agendaTitle
                            textFormat: Text.PlainText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption
                            font.weight: Font.DemiBold
                            color: Theme.secondaryText
                        }
                        Text {
                            objectName: "agendaCount"
                            visible: panel.agendaFolded && cal.dayCount > 0
                            text: cal.dayCount
                            textFormat: Text.PlainText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption2
                            color: Theme.secondaryText
                        }
                        Item { Layout.fillWidth: true }
                    }
                }

                Text {
                    objectName: "agendaEmpty"
                    visible: !panel.agendaFolded && cal.dayCount === 0
                    text: CalendarWords.nothingPlanned
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }

                ListView {
                    id: agenda
                    objectName: "agenda"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(contentHeight, panel.compact ? 50 : 72)
                    visible: !panel.agendaFolded && cal.dayCount > 0
                    clip: true
                    spacing: 3
                    boundsBehavior: Flickable.StopAtBounds
                    keyNavigationEnabled: false
                    model: cal.day
                    ScrollBar.vertical: ScrollBar {}
                    delegate: AbstractButton {
                        id: row
                        required property int index
                        required property string event
                        required property string title
                        required property string time
                        required property bool repeats
                        objectName: "agendaRow"
                        width: agenda.width
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: time + " " + title
                        onClicked: cal.open(event)
                        Keys.onMenuPressed: (menu.make() as Menu).popup(row, 0, row.height)
                        Keys.onPressed: (e) => {
                            if (e.key === Qt.Key_F10 && (e.modifiers & Qt.ShiftModifier)) {
                                (menu.make() as Menu).popup(row, 0, row.height)
                                e.accepted = true
                            }
                        }
                        onActiveFocusChanged: if (activeFocus) agenda.positionViewAtIndex(row.index, ListView.Contain)
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: (point) => (menu.make() as Menu).popup(row, point.position.x, point.position.y)
                        }
                        background: Rectangle {
                    color: "transparent"
                    radius: 4
                    border.width: row.visualFocus ? 1.5 : 0
                    border.color: Theme.accent
                }
                        contentItem: RowLayout {
                            spacing: 6
                            Text {
                                Layout.preferredWidth: 56
                                Layout.alignment: Qt.AlignBaseline
                                text: row.time
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: Theme.uiFont
                                font.pixelSize: Theme.caption2
                                color: Theme.secondaryText
                            }
                            Text {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignBaseline
                                text: row.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.family: Theme.uiFont
                                font.pixelSize: Theme.caption
                                color: Theme.text
                            }
                            Icon {
                                objectName: "agendaRepeats"
                                visible: row.repeats
                                name: "repeat"
                                size: 8
                                color: Theme.secondaryText
                            }
                        }
                        // Made, from its file, when first asked for.
                        MadeOnDemand {
                            id: menu
                            host: row
                            source: Qt.resolvedUrl("EventMenu.qml")
                            properties: ({ calendar: cal, eventID: Qt.binding(() => row.event) })
                        }
                    }
                }
            }
        }
    }
}
