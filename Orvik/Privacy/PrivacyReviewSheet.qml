pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Privacy

// The check before a cloud send with personal details: who receives the message, what was found, the
// message as it would leave with the details replaced by tags, and the four ways out. Escape cancels,
// Return sends with the details hidden; sending as written asks once more.
Popup {
    id: sheet
    objectName: "privacyReviewSheet"

    readonly property PrivacyReviewView review: PrivacyReviewView { model: ReviewState }
    // The second confirmation of sending as written is on screen.
    property bool confirmAsWritten: false

    readonly property bool up: review.shown
    onUpChanged: up ? open() : close()
    Component.onCompleted: if (up) open()
    onAboutToShow: confirmAsWritten = false
    // Closed while the message is still held: Escape, which cancels.
    onClosed: if (review.shown) review.cancel()

    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    padding: 20
    width: 560
    focus: true

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.28) }

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.color: Theme.hairline
    }

    component Caption: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.secondaryText
    }

    contentItem: ColumnLayout {
        spacing: 12
        Keys.onReturnPressed: sheet.review.sendHidden()
        Keys.onEnterPressed: sheet.review.sendHidden()

        RowLayout {
            spacing: 8
            Icon { name: "hand.raised.fill"; size: Theme.title2; color: Theme.text }
            Text {
                objectName: "reviewTitle"
                Layout.fillWidth: true
                text: PrivacyWords.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.title2
                font.bold: true
                color: Theme.text
                Accessible.role: Accessible.Heading
            }
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Caption { text: PrivacyWords.recipientsCaption }
            Repeater {
                model: sheet.review.recipients
                delegate: RowLayout {
                    id: recipient
                    required property string modelData
                    required property int index
                    spacing: 6
                    Icon {
                        name: recipient.index === 0 ? "cloud" : "arrow.turn.down.right"
                        size: Theme.headline
                        color: Theme.text
                    }
                    Text {
                        objectName: "recipient"
                        Layout.fillWidth: true
                        text: recipient.modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.headline
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                }
            }
        }

        Caption {
            objectName: "nothingLeft"
            visible: sheet.review.groups.length === 0
            text: PrivacyWords.nothingLeft
        }
        Caption {
            visible: sheet.review.groups.length > 0
            text: PrivacyWords.foundCaption
        }
        KeyScrollView {
            id: findings
            objectName: "findings"
            Accessible.name: PrivacyWords.foundCaption
            visible: sheet.review.groups.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(150, groupColumn.implicitHeight + 20)
            contentWidth: availableWidth
            ScrollBar.vertical.policy: groupColumn.implicitHeight + 20 > 150 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            background: Rectangle {
                radius: 8
                color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08 * 0.5)
            }
            Column {
                id: groupColumn
                x: 10
                y: 10
                width: findings.availableWidth - 20
                spacing: 8
                Repeater {
                    model: sheet.review.groups
                    delegate: Column {
                        id: group
                        required property var modelData
                        width: groupColumn.width
                        spacing: 3
                        Text {
                            objectName: "groupHeader"
                            width: parent.width
                            text: group.modelData.header
                            textFormat: Text.PlainText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.headline
                            font.weight: Font.DemiBold
                            color: Theme.text
                        }
                        Repeater {
                            model: group.modelData.items
                            delegate: RowLayout {
                                id: item
                                required property var modelData
                                width: group.width
                                spacing: 8
                                Text {
                                    objectName: "finding"
                                    Layout.fillWidth: true
                                    text: item.modelData.shown
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: Theme.monoFont
                                    font.pixelSize: Theme.body
                                    color: Theme.secondaryText
                                }
                                Button {
                                    id: neverFlag
                                    objectName: "neverFlag"
                                    visible: item.modelData.neverFlag
                                    flat: true
                                    padding: 2
                                    text: PrivacyWords.neverFlag
                                    Accessible.name: text
                                    Accessible.description: item.modelData.tip
                                    ToolTip.visible: hovered || visualFocus
                                    ToolTip.delay: 500
                                    ToolTip.text: item.modelData.tip
                                    contentItem: Text {
                                        text: neverFlag.text
                                        textFormat: Text.PlainText
                                        font.family: Theme.uiFont
                                        font.pixelSize: Theme.caption
                                        font.underline: neverFlag.hovered || neverFlag.visualFocus
                                        color: Theme.accent
                                    }
                                    background: Item {}
                                    onClicked: sheet.review.neverFlag(item.modelData.text)
                                }
                            }
                        }
                    }
                }
            }
        }

        Caption { text: PrivacyWords.previewCaption }
        KeyScrollView {
            id: previewArea
            Accessible.name: PrivacyWords.previewCaption
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(110, previewText.implicitHeight + 16)
            contentWidth: availableWidth
            ScrollBar.vertical.policy: previewText.implicitHeight + 16 > 110 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            background: Rectangle {
                radius: 8
                color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08 * 0.35)
            }
            TextEdit {
                id: previewText
                objectName: "reviewPreview"
                x: 8
                y: 8
                width: previewArea.availableWidth - 16
                readOnly: true
                selectByMouse: true
                activeFocusOnPress: false
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                text: sheet.review.previewReady ? sheet.review.preview : PrivacyWords.preparing
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: sheet.review.previewReady ? Theme.text : Theme.secondaryText
                selectionColor: Theme.selection
                selectedTextColor: Theme.text
                TagHighlighter {
                    document: previewText.textDocument
                    background: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)
                    fontFamily: Theme.monoFont
                    pixelSize: Theme.callout
                }
            }
        }

        Text {
            Layout.fillWidth: true
            text: PrivacyWords.footnote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            DialogButton {
                objectName: "reviewCancel"
                text: PrivacyWords.cancel
                onClicked: sheet.review.cancel()
            }
            DialogButton {
                objectName: "reviewEditHidden"
                text: PrivacyWords.editHidden
                onClicked: sheet.review.editHidden()
            }
            Item { Layout.fillWidth: true }
            DialogButton {
                objectName: "reviewSendAsWritten"
                text: PrivacyWords.sendAsWritten
                onClicked: sheet.confirmAsWritten = true
            }
            DialogButton {
                objectName: "reviewSendHidden"
                text: PrivacyWords.sendHidden
                prominent: true
                focus: true
                onClicked: sheet.review.sendHidden()
            }
        }
    }

    DialogFrame {
        id: confirmation
        objectName: "sendAsWrittenConfirmation"
        parent: Overlay.overlay
        shown: sheet.confirmAsWritten && sheet.opened
        title: sheet.review.confirmTitle
        width: 440
        onCancelled: sheet.confirmAsWritten = false
        contentItem: Text {
            text: sheet.review.confirmMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.secondaryText
        }
        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: 8
            padding: 20
            topPadding: 0
            DialogButton {
                objectName: "confirmGoBack"
                minimumWidth: 110
                text: PrivacyWords.goBack
                focus: true
                onClicked: {
                    confirmation.answer()
                    sheet.confirmAsWritten = false
                }
            }
            DialogButton {
                objectName: "confirmSendAsWritten"
                minimumWidth: 110
                text: sheet.review.confirmButton
                destructive: true
                onClicked: {
                    confirmation.answer()
                    sheet.confirmAsWritten = false
                    sheet.review.sendAsWritten()
                }
            }
        }
    }
}
