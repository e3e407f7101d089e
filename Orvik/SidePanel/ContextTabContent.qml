pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.SidePanel

// The Context tab: the save card, how the open chat uses the Library, its documents, and the pages and
// chats related to it.
ColumnLayout {
    id: tab
    required property SidePanelView panel

    spacing: 18

    SaveCard {
        Layout.fillWidth: true
        panel: tab.panel
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: SidePanelWords.useLibrary
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            font.weight: Font.DemiBold
            color: Theme.text
        }
        // One segment per mode, in order; the model's mode is always the one shown as chosen.
        Row {
            id: modes
            objectName: "wikiModes"
            enabled: tab.panel?.wikiModeEnabled ?? false
            opacity: enabled ? 1 : 0.5
            Accessible.role: Accessible.PageTabList
            Accessible.name: SidePanelWords.useLibrary
            Repeater {
                model: tab.panel?.wikiModeTitles ?? []
                delegate: Button {
                    id: segment
                    required property string modelData
                    required property int index
                    readonly property bool chosen: index === tab.panel.wikiModeIndex
                    objectName: "wikiMode" + modelData
                    text: modelData
                    checkable: false
                    padding: 4
                    leftPadding: 12
                    rightPadding: 12
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData
                    Accessible.checked: chosen
                    contentItem: Text {
                        text: segment.text
                        textFormat: Text.PlainText
                        font: segment.font
                        color: segment.chosen ? Theme.accentText : Theme.text
                        horizontalAlignment: Text.AlignHCenter
                    }
                    background: Rectangle {
                        radius: 5
                        color: segment.chosen ? Theme.accent : Theme.card
                        // On the accent's fill the ring takes the page's colour, which the accent stands out from.
                        border.color: segment.visualFocus ? (segment.chosen ? Theme.background : Theme.text) : Theme.hairline
                        border.width: segment.visualFocus ? 2 : 1
                    }
                    onClicked: tab.panel.chooseWikiMode(index)
                }
            }
        }
        Text {
            objectName: "wikiModeExplanation"
            Layout.fillWidth: true
            text: tab.panel?.wikiModeExplanation ?? ""
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
        }
        Text {
            Layout.fillWidth: true
            text: SidePanelWords.libraryCommandsHint
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
        }
        Text {
            objectName: "cloudNote"
            Layout.fillWidth: true
            visible: (tab.panel?.cloudNote ?? "") !== ""
            text: tab.panel?.cloudNote ?? ""
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.warning
        }
    }

    // Made the first time the chat has documents.
    MadeInPlace {
        Layout.fillWidth: true
        visible: wanted
        wanted: (tab.panel?.attachments.length ?? 0) > 0
        PanelSection {
            objectName: "chatDocuments"
            title: SidePanelWords.chatDocuments
            Repeater {
                model: tab.panel?.attachments ?? []
                delegate: ListRow {
                    required property string modelData
                    Layout.fillWidth: true
                    glyph: "paperclip"
                    label: modelData
                    clickable: false
                }
            }
        }
    }

    PanelSection {
        objectName: "relatedPages"
        Layout.fillWidth: true
        title: SidePanelWords.relatedPages
        hint: SidePanelWords.foundAutomatically
        Text {
            Layout.fillWidth: true
            visible: (tab.panel?.relatedPages.length ?? 0) === 0
            text: SidePanelWords.relatedPagesEmpty
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
        Repeater {
            model: tab.panel?.relatedPages ?? []
            delegate: ListRow {
                required property var modelData
                Layout.fillWidth: true
                glyph: "doc.text"
                label: modelData.label
                onClicked: tab.panel.openSource(modelData.source)
            }
        }
    }

    PanelSection {
        objectName: "relatedChats"
        Layout.fillWidth: true
        title: SidePanelWords.relatedChats
        Text {
            Layout.fillWidth: true
            visible: (tab.panel?.relatedChats.length ?? 0) === 0
            text: SidePanelWords.relatedChatsEmpty
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
        Repeater {
            model: tab.panel?.relatedChats ?? []
            delegate: ListRow {
                required property var modelData
                Layout.fillWidth: true
                glyph: "bubble.left"
                label: modelData.title
                help: modelData.help
                onClicked: tab.panel.openChat(modelData.id)
            }
        }
    }
}
