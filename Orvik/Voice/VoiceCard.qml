import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Voice

// The voice card: a frameless window that floats above the others without taking the focus, showing the
// voice conversation's phase, what was heard, the answer and a button that ends it. Dragged anywhere by
// its background.
Window {
    id: card
    required property VoiceCardView view

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    color: "transparent"
    width: 360
    height: box.implicitHeight + 20
    title: card.view.title

    DragHandler {
        target: null
        onActiveChanged: if (active) card.startSystemMove()
    }

    Rectangle {
        id: box
        objectName: "voiceCard"
        x: 10
        y: 10
        width: 340
        implicitHeight: column.implicitHeight + 28
        radius: 14
        color: Theme.card
        border.width: 1
        border.color: Theme.hairline

        ColumnLayout {
            id: column
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Icon {
                    name: "waveform"
                    size: Theme.callout
                    color: Theme.accent
                }
                Text {
                    objectName: "voiceCardTitle"
                    Layout.fillWidth: true
                    text: card.view.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                IconButton {
                    objectName: "voiceCardStop"
                    symbol: "xmark.circle.fill"
                    symbolSize: Theme.title3
                    tint: Theme.secondaryText
                    help: VoiceWords.endHelp
                    // The card never takes the focus from the application in front, so a click alone ends it.
                    focusPolicy: Qt.NoFocus
                    onClicked: card.view.stop()
                }
            }

            Text {
                objectName: "voiceCardHeard"
                visible: text.length > 0
                Layout.fillWidth: true
                text: card.view.heard
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: Theme.secondaryText
            }

            ScrollView {
                objectName: "voiceCardReply"
                visible: card.view.reply.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(replyText.implicitHeight, 80)
                ScrollBar.vertical.policy: replyText.implicitHeight > 80 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                Text {
                    id: replyText
                    width: column.width
                    // Clear of the scroll bar.
                    rightPadding: 10
                    text: card.view.reply
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.readingFont
                    font.pixelSize: 13
                    color: Theme.text
                }
            }

            Text {
                Layout.fillWidth: true
                text: VoiceWords.privacy
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption2
                color: Theme.secondaryText
            }
        }
    }
}
