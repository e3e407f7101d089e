import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Sidebar

// The card of a Library save that runs, or waits for review, while its sheet is hidden.
Item {
    id: card
    required property SidebarStatus status

    visible: status !== null && !status.kbSheetVisible && status.kbJob !== "idle"
    implicitHeight: visible ? box.height + 8 : 0

    Rectangle {
        id: box
        x: 12
        width: card.width - 24
        height: content.height + 20
        radius: 10
        color: Theme.card
        border.color: Theme.hairline
        border.width: 1

        Column {
            id: content
            x: 10
            y: 10
            width: box.width - 20
            spacing: 6

            // Working.
            Row {
                visible: card.status?.kbJob === "working"
                spacing: 8
                width: parent.width
                BusyIndicator {
                    running: parent.visible
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: SidebarWords.saving
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    font.weight: Font.DemiBold
                    width: parent.width - 16 - cancel.width - 16
                    elide: Text.ElideRight
                    anchors.verticalCenter: parent.verticalCenter
                }
                Button {
                    id: cancel
                    objectName: "kbJobCancel"
                    text: SidebarWords.cancel
                    font.pixelSize: Theme.caption
                    onClicked: card.status.cancelKBJob()
                }
            }
            Text {
                visible: card.status?.kbJob === "working"
                width: parent.width
                text: card.status?.kbProgress ?? ""
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption2
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            // Review.
            Row {
                visible: card.status?.kbJob === "review"
                spacing: 4
                Icon { name: "checkmark.circle.fill"; size: 11; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: SidebarWords.readyToReview
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    font.weight: Font.DemiBold
                }
            }
            Row {
                visible: card.status?.kbJob === "review"
                spacing: 8
                Button {
                    objectName: "kbJobReview"
                    text: SidebarWords.review
                    highlighted: true
                    font.pixelSize: Theme.caption
                    onClicked: card.status.showKBSheet()
                }
                Button {
                    objectName: "kbJobDiscard"
                    text: SidebarWords.discard
                    font.pixelSize: Theme.caption
                    onClicked: card.status.cancelKBJob()
                }
            }
            Text {
                visible: card.status?.kbJob === "review"
                text: SidebarWords.nothingSavedYet
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption2
            }
        }
    }
}
