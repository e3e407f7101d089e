import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Chat

// The first part of an answer with reasoning: a disclosure that says how long the model thought and
// unfolds the reasoning.
Column {
    id: thought
    required property ChatPage chat
    property string text
    property int seconds: 0
    property bool showThought: false
    spacing: 8

    AbstractButton {
        objectName: "thoughtDisclosure"
        focusPolicy: Qt.StrongFocus
        Accessible.name: thoughtLabel.text
        onClicked: thought.showThought = !thought.showThought
        contentItem: Row {
            spacing: 4
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: thought.showThought ? "chevron.down" : "chevron.right"
                size: Theme.caption2
                color: Theme.secondaryText
            }
            Text {
                id: thoughtLabel
                objectName: "thoughtLabel"
                text: thought.chat.thoughtLabel(thought.seconds)
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
        }
        background: Item {}
    }

    Rectangle {
        visible: thought.showThought
        width: parent.width
        height: visible ? thoughtBody.implicitHeight + 20 : 0
        radius: 8
        color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.7)
        TextEdit {
            id: thoughtBody
            objectName: "thoughtText"
            x: 10
            y: 10
            width: parent.width - 20
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: thought.text
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
            selectionColor: Theme.selection
        }
    }
}
