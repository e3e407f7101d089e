pragma ComponentBehavior: Bound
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
    readonly property int count: review.dateRows.tickedCount

    function add() {
        if (count === 0)
            return
        review.addDates()
    }

    shown: review.datesShown
    preferredWidth: 520
    onReturnPressed: sheet.add()
    onOpened: list.forceActiveFocus()
    onCancelled: review.cancelDates()

    SheetHeading { text: CalendarWords.eventReviewTitle }
    SheetNote { text: CalendarWords.eventReviewExplanation.arg(sheet.review.dateSource) }
    ProposalList {
        id: list
        objectName: "dateProposals"
        focus: true
        Repeater {
            model: sheet.review.dateRows
            delegate: CheckBox {
                id: tick
                required property int index
                required property string title
                required property string when
                required property bool already
                required property bool ticked
                objectName: "dateProposal" + index
                width: parent ? parent.width : 0
                focus: index === 0
                checked: ticked
                text: title
                Accessible.name: title
                Accessible.description: already ? when + ", " + CalendarWords.alreadyInCalendar : when
                onToggled: sheet.review.dateRows.setTicked(index, checked)
                contentItem: Column {
                    leftPadding: tick.indicator.width + tick.spacing
                    spacing: 1
                    Text {
                        width: tick.availableWidth - tick.indicator.width - tick.spacing
                        text: tick.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.body
                        color: Theme.text
                    }
                    Text {
                        objectName: "dateWhen" + tick.index
                        text: tick.when
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.secondaryText
                    }
                    Text {
                        objectName: "dateAlready" + tick.index
                        visible: tick.already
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
