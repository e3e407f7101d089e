pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Chat

// The documents attached to the open chat, one chip each: the chip opens the preview, its cross removes
// the document from the chat (the file itself is not touched). Hidden while there are none.
Item {
    id: strip
    objectName: "attachmentStrip"
    required property ChatPage chat
    signal previewRequested(string id)

    visible: chat.attachments.length > 0
    implicitHeight: visible ? chips.height + 6 : 0

    Flickable {
        id: chips
        y: 6
        width: strip.width
        height: chipRow.height
        contentWidth: chipRow.width + 48
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: chipRow
            x: 24
            spacing: 8
            Repeater {
                model: strip.chat.attachments
                delegate: Rectangle {
                    id: chip
                    required property attachmentChip modelData
                    objectName: "attachmentChip"
                    width: chipContent.width + 20
                    height: chipContent.height + 10
                    radius: height / 2
                    color: Theme.card
                    border.color: Theme.hairline
                    border.width: 1

                    Row {
                        id: chipContent
                        x: 10
                        y: 5
                        spacing: 4
                        AbstractButton {
                            id: previewButton
                            objectName: "attachmentPreview"
                            hoverEnabled: true
                            focusPolicy: Qt.StrongFocus
                            Accessible.name: chip.modelData.name
                            ToolTip.visible: hovered
                            ToolTip.text: chip.modelData.tooltip
                            ToolTip.delay: 600
                            onClicked: strip.previewRequested(chip.modelData.id)
                            contentItem: Row {
                                spacing: 4
                                Icon { name: "paperclip"; size: Theme.caption; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    text: chip.modelData.name
                                    textFormat: Text.PlainText
                                    maximumLineCount: 1
                                    font.family: Theme.uiFont
                                    font.pixelSize: Theme.caption
                                    color: Theme.text
                                }
                            }
                            background: Rectangle {
                                color: "transparent"
                                border.width: previewButton.visualFocus ? 1.5 : 0
                                border.color: Theme.accent
                            }
                        }
                        IconButton {
                            objectName: "attachmentRemove"
                            symbol: "xmark.circle.fill"
                            symbolSize: Theme.caption
                            padding: 0
                            help: ChatWords.removeAttachmentHelp
                            onClicked: strip.chat.removeAttachment(chip.modelData.id)
                        }
                    }
                }
            }
        }
    }
}
