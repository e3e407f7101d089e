import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Calendar

// "Dates found": the events a model proposed, each with its title and the day (and time) it starts, ticked
// at first unless the calendar already holds it. Only the ticked ones are added; Return adds, Escape cancels.
SheetPopup {
    id: sheet
    objectName: "eventReviewSheet"

    readonly property ReviewSheetsView review: ReviewSheetsView { model: CalendarState }
    property var ticks: []
    readonly property int count: ticks.filter(t => t).length

    function reset() { ticks = review.dateItems.map(item => !item.already) }
    function add() {
        if (count === 0)
            return
        const ticked = []
        ticks.forEach((t, i) => { if (t) ticked.push(i) })
        review.addDates(ticked)
    }

    shown: review.datesShown
    preferredWidth: 520
    onReturnPressed: sheet.add()
    onAboutToShow: reset()
    onOpened: list.forceActiveFocus()
    onCancelled: review.cancelDates()
    Connections {
        target: sheet.review
        function onDateReviewIDChanged() { sheet.reset() }
    }

    SheetHeading { text: CalendarWords.eventReviewTitle }
    SheetNote { text: CalendarWords.eventReviewExplanation.arg(sheet.review.dateSource) }
    ProposalList {
        id: list
        objectName: "dateProposals"
        focus: true
        Repeater {
            model: sheet.review.dateItems
            delegate: CheckBox {
                id: tick
                required property var modelData
                required property int index
                objectName: "dateProposal" + index
                width: parent ? parent.width : 0
                focus: index === 0
                checked: sheet.ticks[index] === true
                text: modelData.title
                Accessible.name: modelData.title
                Accessible.description: modelData.already ? modelData.when + ", " + CalendarWords.alreadyInCalendar
                                                          : modelData.when
                onToggled: {
                    const next = sheet.ticks.slice()
                    next[index] = checked
                    sheet.ticks = next
                }
                contentItem: Column {
                    leftPadding: tick.indicator.width + tick.spacing
                    spacing: 1
                    Text {
                        width: tick.availableWidth - tick.indicator.width - tick.spacing
                        text: tick.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.body
                        color: Theme.text
                    }
                    Text {
                        objectName: "dateWhen" + tick.index
                        text: tick.modelData.when
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.secondaryText
                    }
                    Text {
                        objectName: "dateAlready" + tick.index
                        visible: tick.modelData.already
                        text: CalendarWords.alreadyInCalendar
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        font.weight: Font.DemiBold
                        color: Theme.secondaryText
                    }
                }
            }
        }
    }
    ReviewButtons {
        prefix: "dateReview"
        addText: CalendarWords.addToCalendar.arg(sheet.count)
        canAdd: sheet.count > 0
        onAdd: sheet.add()
        onCancel: sheet.review.cancelDates()
    }
}
