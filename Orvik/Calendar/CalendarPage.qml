pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Calendar

// The full calendar in the page area: the month with its navigation, New event and the close button; the
// weekday names; six weeks whose days show up to three events and "+N more" (a click selects a day, a
// double click makes an event on it, a click on an event opens it); and the selected day's events in full
// at the right, each opening on a click, with Delete in its context menu.
Rectangle {
    id: page
    objectName: "calendarPage"
    color: Theme.background
    clip: true
    // The page covers the sidebar, where the keyboard may have been: it takes it, on the chosen day.
    Component.onCompleted: Qt.callLater(() => {
        for (let i = 0; i < cells.count; ++i)
            if (cells.itemAt(i).selected)
                return grid.focusCell(i)
    })

    // Between both side columns of a small window the page is narrow: the day panel gives up some of its
    // 280 points, and the month's buttons go under its title, as symbols.
    readonly property real dayPanelWidth: width >= 1000 ? 280 : width >= 760 ? 220 : Math.max(170, width * 0.37)
    readonly property bool narrow: width - dayPanelWidth < 520

    CalendarView {
        id: cal
        objectName: "calendarPageView"
        model: CalendarState
        fullPage: true
    }

    // A small bordered button of the header: a symbol, a title, or both.
    component HeaderButton: Button {
        id: button
        property string symbol
        property string help
        property string tip: help
        property string accessibleShortcut
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        padding: 4
        leftPadding: 8
        rightPadding: 8
        Accessible.name: help !== "" ? help : text
        ToolTip.visible: hovered && tip !== ""
        ToolTip.delay: 600
        ToolTip.text: tip
        contentItem: RowLayout {
            spacing: 4
            Icon {
                visible: button.symbol !== ""
                name: button.symbol
                size: Theme.body
                color: Theme.text
            }
            Text {
                visible: button.text !== ""
                text: button.text
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.text
            }
        }
        background: Rectangle {
            implicitHeight: 24
            radius: 5
            color: button.down ? Theme.selection : Theme.card
            border.color: button.visualFocus ? Theme.accent : Theme.edge
            border.width: button.visualFocus ? 1.5 : 1
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            GridLayout {
                Layout.fillWidth: true
                Layout.leftMargin: page.narrow ? 12 : 20
                Layout.rightMargin: page.narrow ? 12 : 20
                Layout.topMargin: 34
                Layout.bottomMargin: 12
                columns: page.narrow ? 1 : 2
                columnSpacing: 10
                rowSpacing: 6
                Text {
                    objectName: "calendarPageTitle"
                    Layout.fillWidth: true
                    text: cal.monthTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    // Between both side columns the title shrinks a little before it is cut.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Theme.title3
                    font.family: Theme.titleFont
                    font.weight: Theme.titleWeight
                    font.pixelSize: Theme.largeTitle
                    color: Theme.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                RowLayout {
                    spacing: page.narrow ? 6 : 10
                    HeaderButton {
                        objectName: "calendarPagePrevious"
                        symbol: "chevron.left"
                        help: CalendarWords.previousMonth
                        onClicked: cal.shift(-1)
                    }
                    HeaderButton {
                        objectName: "calendarPageToday"
                        text: CalendarWords.today
                        onClicked: cal.goToToday()
                    }
                    HeaderButton {
                        objectName: "calendarPageNext"
                        symbol: "chevron.right"
                        help: CalendarWords.nextMonth
                        onClicked: cal.shift(1)
                    }
                    HeaderButton {
                        objectName: "calendarPageNewEvent"
                        symbol: "plus"
                        text: page.narrow ? "" : CalendarWords.newEvent
                        help: page.narrow ? CalendarWords.newEvent : ""
                        onClicked: cal.newEvent()
                    }
                    HeaderButton {
                        objectName: "calendarPageClose"
                        symbol: "xmark"
                        help: CalendarWords.closeFullSize
                        tip: CalendarWords.closeFullSizeHelp
                        accessibleShortcut: "Ctrl+Y"
                        onClicked: cal.toggleFullSize()
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.bottomMargin: 4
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
                        font.pixelSize: Theme.caption
                        font.weight: Font.DemiBold
                        color: Theme.secondaryText
                    }
                }
            }

            // Rows are never lower than 60 points: in a low window the grid runs on past the page's foot.
            Item {
                id: gridArea
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property real rowHeight: Math.max(60, (height - 12) / 6)

                Grid {
                    id: grid
                    objectName: "calendarPageGrid"
                    x: 12
                    width: gridArea.width - 24
                    columns: 7
                    spacing: 0
                    function focusCell(i) {
                        const cell = cells.itemAt(i)
                        if (cell) cell.forceActiveFocus(Qt.TabFocusReason)
                    }
                    Repeater {
                        id: cells
                        model: cal.cells
                        delegate: Rectangle {
                            id: cell
                            required property int index
                            required property int number
                            required property bool inMonth
                            required property bool today
                            required property bool selected
                            required property string label
                            required property var lines
                            required property string more
                            objectName: "calendarPageDay" + index
                            width: grid.width / 7
                            height: gridArea.rowHeight
                            // A low row cuts what it cannot hold rather than draw into the row below.
                            clip: true
                            color: selected ? Theme.selection : "transparent"
                            border.width: activeFocus ? 1.5 : 0.5
                            border.color: activeFocus ? Theme.accent : Theme.edge
                            // Tab stops at the selected day; the arrow keys move between the days.
                            activeFocusOnTab: index === cal.focusCell
                            Accessible.role: Accessible.Button
                            Accessible.name: label
                            Accessible.onPressAction: cal.select(index)
                            Keys.onSpacePressed: cal.select(index)
                            // Return makes an event on the day, as a double click does.
                            Keys.onReturnPressed: cal.newEventOn(index)
                            Keys.onEnterPressed: cal.newEventOn(index)
                            Keys.onLeftPressed: grid.focusCell(index - 1)
                            Keys.onRightPressed: grid.focusCell(index + 1)
                            Keys.onUpPressed: grid.focusCell(index - 7)
                            Keys.onDownPressed: grid.focusCell(index + 7)

                            TapHandler {
                                onTapped: cal.select(cell.index)
                                onDoubleTapped: cal.newEventOn(cell.index)
                            }

                            Column {
                                x: 4
                                y: 4
                                width: cell.width - 8
                                spacing: 2
                                Rectangle {
                                    width: dayNumber.implicitWidth + 12
                                    height: dayNumber.implicitHeight + 2
                                    radius: height / 2
                                    color: cell.today ? Theme.accent : "transparent"
                                    Text {
                                        id: dayNumber
                                        anchors.centerIn: parent
                                        text: cell.number
                                        textFormat: Text.PlainText
                                        font.family: Theme.uiFont
                                        font.pixelSize: Theme.callout
                                        font.bold: cell.today
                                        color: cell.today ? Theme.accentText : cell.inMonth ? Theme.text : Theme.secondaryText
                                        opacity: cell.today || cell.inMonth ? 1 : 0.5
                                    }
                                }
                                Repeater {
                                    model: cell.lines
                                    delegate: AbstractButton {
                                        id: line
                                        required property var modelData
                                        objectName: "calendarPageLine"
                                        width: cell.width - 8
                                        // By keyboard the day panel's rows open the events.
                                        focusPolicy: Qt.NoFocus
                                        text: modelData.text
                                        // A narrow day shows the title alone rather than a time and a cut
                                        // title; the time stays in its tooltip and its name.
                                        readonly property bool whole: wholeText.advanceWidth <= availableWidth
                                        Accessible.name: text
                                        hoverEnabled: true
                                        ToolTip.visible: hovered && !whole
                                        ToolTip.delay: 600
                                        ToolTip.text: text
                                        onClicked: cal.open(modelData.event)
                                        padding: 1
                                        leftPadding: 4
                                        rightPadding: 4
                                        TextMetrics {
                                            id: wholeText
                                            font.family: Theme.uiFont
                                            font.pixelSize: Theme.caption2
                                            text: line.modelData.text
                                        }
                                        contentItem: Text {
                                            text: line.whole ? line.text : line.modelData.title
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            font.family: Theme.uiFont
                                            font.pixelSize: Theme.caption2
                                            color: Theme.text
                                        }
                                        background: Rectangle {
                                            radius: 4
                                            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
                                            border.width: line.visualFocus ? 1.5 : 0
                                            border.color: Theme.accent
                                        }
                                    }
                                }
                                Text {
                                    objectName: "calendarPageMore"
                                    visible: cell.more !== ""
                                    text: cell.more
                                    textFormat: Text.PlainText
                                    font.family: Theme.uiFont
                                    font.pixelSize: Theme.caption2
                                    color: Theme.secondaryText
                                }
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.hairline
        }

        ColumnLayout {
            objectName: "calendarDayPanel"
            Layout.preferredWidth: page.dayPanelWidth - 32
            Layout.minimumWidth: page.dayPanelWidth - 32
            Layout.maximumWidth: page.dayPanelWidth - 32
            Layout.fillHeight: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            spacing: 8

            Text {
                objectName: "calendarDayTitle"
                Layout.fillWidth: true
                Layout.topMargin: 34
                text: cal.selectedTitle
                textFormat: Text.PlainText
                // A long day's name takes a second line rather than losing its ends.
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: "calendarDayEmpty"
                Layout.fillWidth: true
                visible: cal.dayCount === 0
                text: CalendarWords.nothingPlannedPage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.secondaryText
            }
            ListView {
                id: dayList
                objectName: "calendarDayList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 8
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: false
                model: cal.day
                ScrollBar.vertical: ScrollBar {}
                delegate: AbstractButton {
                    id: row
                    required property int index
                    required property string event
                    required property string title
                    required property string span
                    required property string location
                    required property string notes
                    objectName: "calendarDayRow"
                    width: dayList.width
                    padding: 8
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: title + ", " + span
                    onClicked: cal.open(event)
                    Keys.onMenuPressed: menu.popup(row, 0, row.height)
                    Keys.onPressed: (e) => {
                        if (e.key === Qt.Key_F10 && (e.modifiers & Qt.ShiftModifier)) {
                            menu.popup(row, 0, row.height)
                            e.accepted = true
                        }
                    }
                    onActiveFocusChanged: if (activeFocus) dayList.positionViewAtIndex(index, ListView.Contain)
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: (point) => menu.popup(row, point.position.x, point.position.y)
                    }
                    background: Rectangle {
                        radius: 8
                        color: Theme.card
                        border.width: row.visualFocus ? 1.5 : 0
                        border.color: Theme.accent
                    }
                    contentItem: ColumnLayout {
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: row.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.callout
                            font.weight: Font.DemiBold
                            color: Theme.text
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.span
                            textFormat: Text.PlainText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption
                            color: Theme.secondaryText
                        }
                        RowLayout {
                            visible: row.location !== ""
                            spacing: 4
                            Icon {
                                name: "mappin"
                                size: Theme.caption
                                color: Theme.secondaryText
                            }
                            Text {
                                Layout.fillWidth: true
                                text: row.location
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: Theme.uiFont
                                font.pixelSize: Theme.caption
                                color: Theme.secondaryText
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: row.notes !== ""
                            text: row.notes
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption
                            color: Theme.secondaryText
                        }
                    }
                    EventMenu {
                        id: menu
                        calendar: cal
                        eventID: row.event
                        offersEdit: false
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                text: CalendarWords.storedShort
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption2
                color: Theme.secondaryText
            }
        }
    }
}
