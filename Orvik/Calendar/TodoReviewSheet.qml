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
    // Per proposal: ticked, and the person typed.
    property var ticks: []
    property var people: []
    readonly property int count: ticks.filter(t => t).length

    function reset() {
        ticks = review.todoItems.map(() => true)
        people = review.todoItems.map(item => item.assignee)
    }
    function add() {
        if (count === 0)
            return
        const ticked = []
        ticks.forEach((t, i) => { if (t) ticked.push(i) })
        review.addTodos(ticked, people)
    }

    shown: review.todosShown
    preferredWidth: 560
    onReturnPressed: sheet.add()
    onAboutToShow: reset()
    onOpened: list.forceActiveFocus()
    onCancelled: review.cancelTodos()
    Connections {
        target: sheet.review
        function onTodoReviewIDChanged() { sheet.reset() }
    }

    SheetHeading { text: CalendarWords.todoReviewTitle }
    SheetNote { text: CalendarWords.todoReviewExplanation.arg(sheet.review.todoSource) }
    ProposalList {
        id: list
        objectName: "todoProposals"
        focus: true
        Repeater {
            model: sheet.review.todoItems
            delegate: RowLayout {
                id: row
                required property var modelData
                required property int index
                width: parent ? parent.width : 0
                spacing: 8
                CheckBox {
                    id: tick
                    objectName: "todoProposal" + row.index
                    Layout.fillWidth: true
                    focus: row.index === 0
                    checked: sheet.ticks[row.index] === true
                    text: row.modelData.text
                    Accessible.name: text
                    onToggled: {
                        const next = sheet.ticks.slice()
                        next[row.index] = checked
                        sheet.ticks = next
                    }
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
                    text: row.modelData.assignee
                    selectByMouse: true
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    color: Theme.text
                    Accessible.name: CalendarWords.who
                    onTextEdited: sheet.people[row.index] = text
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
