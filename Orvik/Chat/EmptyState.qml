pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Chat

// What an open chat without messages shows: a greeting, a card that opens the search, and four suggested
// first messages. A suggestion only fills the composer (suggestionChosen); nothing is sent.
ColumnLayout {
    id: empty
    objectName: "emptyState"
    signal suggestionChosen(string text)

    spacing: 22

    EmptyStateView {
        id: rules
        model: ChatScreenState
    }

    // A card: a symbol in a narrow column beside a title and a subtitle.
    component QuickCard: Button {
        id: card
        property string title
        property string subtitle
        property string symbolName
        padding: 14
        Accessible.name: title
        Accessible.description: subtitle
        contentItem: RowLayout {
            spacing: 10
            Icon {
                Layout.preferredWidth: 22
                Layout.alignment: Qt.AlignTop
                name: card.symbolName
                size: 16
                color: Theme.text
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 3
                Text {
                    text: card.title
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: card.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
            }
        }
        background: Rectangle {
            radius: 10
            color: Theme.card
            border.color: card.visualFocus ? Theme.accent : Theme.edge
            border.width: 1
        }
    }

    ColumnLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 8
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "leaf"
            size: 30
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: ChatWords.askAnything
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font.family: Theme.titleFont
            font.pixelSize: Theme.largeTitle
            font.weight: Theme.titleWeight
            color: Theme.text
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: ChatWords.encryptedNote
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
    }

    QuickCard {
        objectName: "searchCard"
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        Layout.maximumWidth: 460
        title: ChatWords.findTitle
        subtitle: ChatWords.findSubtitle
        symbolName: "magnifyingglass"
        onClicked: rules.openSearch()
    }

    ColumnLayout {
        objectName: "suggestions"
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        Layout.maximumWidth: 460
        spacing: 8
        Text {
            text: ChatWords.suggestionsTitle
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
        }
        Repeater {
            model: rules.suggestions
            delegate: Button {
                id: suggestion
                required property suggestedPrompt modelData
                objectName: "suggestion"
                Layout.fillWidth: true
                text: modelData.title
                Accessible.name: text
                Accessible.description: modelData.text
                leftPadding: 14
                rightPadding: 14
                topPadding: 9
                bottomPadding: 9
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: modelData.text
                contentItem: Row {
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: suggestion.modelData.symbol
                        size: 14
                        color: Theme.text
                    }
                    Text {
                        text: suggestion.text
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.callout
                        color: Theme.text
                    }
                }
                background: Rectangle {
                    radius: 10
                    color: suggestion.hovered ? Theme.selection : Theme.card
                    border.color: suggestion.visualFocus ? Theme.accent : Theme.edge
                    border.width: 1
                }
                onClicked: empty.suggestionChosen(modelData.text)
            }
        }
    }
}
