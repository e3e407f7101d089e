pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Calendar

// "Action items found": the to-dos a model proposed, every one ticked at first, each with the person it is
// for. Only the ticked ones are added, in the review's order; Return adds, Escape cancels.
SheetPopup {
    id: sheet
    objectName: "todoReviewSheet"

    readonly property ReviewSheetsView review: ReviewSheetsView { model: CalendarState }
    readonly property int count: review.todoRows.tickedCount

    function add() {
        if (count === 0)
            return
        review.addTodos()
    }

    shown: review.todosShown
    preferredWidth: 560
    onReturnPressed: sheet.add()
    onOpened: list.forceActiveFocus()
    onCancelled: review.cancelTodos()

    SheetHeading { text: CalendarWords.todoReviewTitle }
    SheetNote { text: CalendarWords.todoReviewExplanation.arg(sheet.review.todoSource) }
    ProposalList {
        id: list
        objectName: "todoProposals"
        focus: true
        Repeater {
            model: sheet.review.todoRows
            delegate: RowLayout {
                id: row
                required property int index
                required property string title
                required property string assignee
                required property bool ticked
                width: parent ? parent.width : 0
                spacing: 8
                CheckBox {
                    id: tick
                    objectName: "todoProposal" + row.index
                    Layout.fillWidth: true
                    focus: row.index === 0
                    checked: row.ticked
                    text: row.title
                    Accessible.name: text
                    onToggled: sheet.review.todoRows.setTicked(row.index, checked)
                    contentItem: Text {
                        leftPadding: tick.indicator.width + tick.spacing
                        text: tick.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.body
                        color: Theme.text
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                TextField {
                    objectName: "todoWho" + row.index
                    Layout.preferredWidth: 110
                    placeholderText: CalendarWords.who
                    text: row.assignee
                    selectByMouse: true
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    color: Theme.text
                    Accessible.name: CalendarWords.who
                    onTextEdited: sheet.review.todoRows.setPerson(row.index, text)
                    onAccepted: sheet.add()
                }
            }
        }
    }
    ReviewButtons {
        prefix: "todoReview"
        addText: CalendarWords.addToList.arg(sheet.count)
        canAdd: sheet.count > 0
        onAdd: sheet.add()
        onCancel: sheet.review.cancelTodos()
    }
}
