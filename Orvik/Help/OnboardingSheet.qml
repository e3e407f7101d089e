pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Help

// The setup checklist: what Orvik needs from this computer, one card per need with its live status and the
// one thing to do about it. "Done" (or Return) and "Add a section" mark it done for good; Escape only
// closes it, so it greets the next launch again.
HelpPopup {
    id: sheet
    name: "onboarding"
    width: 580
    padding: 22

    onAboutToShow: rows.refresh()
    initialFocus: doneButton
    onDefaultAction: rows.done()

    OnboardingView {
        id: rows
        objectName: "onboardingRows"
        model: HelpState
        onLinkRequested: url => Qt.openUrlExternally(url)
    }

    component Line: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        color: Theme.text
        Layout.fillWidth: true
    }

    contentItem: FocusScope {
        implicitHeight: column.implicitHeight
        Keys.onReturnPressed: sheet.defaultAction()
        Keys.onEnterPressed: sheet.defaultAction()

        ColumnLayout {
            id: column
            anchors.fill: parent
            spacing: 14

            Line {
                text: HelpWords.welcome
                font.family: Theme.titleFont
                font.weight: Theme.titleWeight
                font.pixelSize: Theme.largeTitle
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Line {
                text: HelpWords.welcomeWhy
                font.pixelSize: Theme.callout
                color: Theme.secondaryText
            }

            KeyScrollView {
                id: scroller
                objectName: "onboardingScroll"
                Accessible.name: HelpWords.welcome
                Layout.fillWidth: true
                // At most 420 points, and never taller than the window leaves room for.
                Layout.preferredHeight: Math.min(cards.implicitHeight, 420,
                                                 Math.max(120, (sheet.parent ? sheet.parent.height : 600) - 260))
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                contentWidth: availableWidth

                ColumnLayout {
                    id: cards
                    width: scroller.availableWidth - 14
                    spacing: 12

                    Repeater {
                        model: rows
                        Rectangle {
                            id: card
                            required property int index
                            required property string rowId
                            required property string title
                            required property string status
                            required property string rowState
                            required property string why
                            required property string requirement
                            required property string actionLabel
                            objectName: "checklistRow_" + rowId
                            Layout.fillWidth: true
                            implicitHeight: cardColumn.implicitHeight + 24
                            radius: 10
                            color: Theme.card
                            border.color: Theme.hairline
                            border.width: 1
                            Accessible.role: Accessible.Grouping
                            Accessible.name: title + ", " + status

                            ColumnLayout {
                                id: cardColumn
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 5

                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 6
                                    Icon {
                                        objectName: "checklistSymbol_" + card.rowId
                                        name: card.rowState === "good" ? "checkmark.circle.fill"
                                              : card.rowState === "attention" ? "exclamationmark.circle.fill" : "info.circle"
                                        color: card.rowState === "good" ? Theme.green
                                               : card.rowState === "attention" ? Theme.warning : Theme.secondaryText
                                        size: 15
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: card.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font.family: Theme.uiFont
                                        font.pixelSize: Theme.headline
                                        font.weight: Font.DemiBold
                                        color: Theme.text
                                    }
                                    Text {
                                        objectName: "checklistStatus_" + card.rowId
                                        text: card.status
                                        textFormat: Text.PlainText
                                        font.family: Theme.uiFont
                                        font.pixelSize: Theme.caption
                                        color: Theme.secondaryText
                                        Accessible.name: (card.rowState === "good" ? HelpWords.rowGood
                                                          : card.rowState === "attention" ? HelpWords.rowNeedsAttention
                                                                                       : HelpWords.rowUnchecked)
                                                         + ": " + text
                                    }
                                }
                                Line {
                                    text: card.why
                                    font.pixelSize: Theme.callout
                                }
                                Line {
                                    text: card.requirement
                                    font.pixelSize: Theme.caption
                                    color: Theme.secondaryText
                                }
                                DialogButton {
                                    objectName: "checklistAction_" + card.rowId
                                    visible: card.actionLabel.length > 0
                                    text: card.actionLabel
                                    font.pixelSize: Theme.caption
                                    onClicked: rows.act(card.index)
                                    onActiveFocusChanged: if (activeFocus) card.ensureShown()
                                }
                            }

                            // Brings the card into view when its button takes the focus by Tab.
                            function ensureShown() {
                                const flick = scroller.contentItem as Flickable
                                const top = card.mapToItem(cards, 0, 0).y
                                if (top < flick.contentY) flick.contentY = top
                                else if (top + card.height > flick.contentY + flick.height)
                                    flick.contentY = Math.min(top + card.height - flick.height,
                                                              flick.contentHeight - flick.height)
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Line {
                    text: HelpWords.openAgain
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
                DialogButton {
                    id: doneButton
                    objectName: "onboardingDone"
                    text: HelpWords.done
                    prominent: true
                    onClicked: sheet.defaultAction()
                }
            }
        }
    }
}
