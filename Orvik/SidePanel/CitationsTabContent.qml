pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvik
import Orvik.SidePanel

// The Citations tab: the Library pages the last answer with sources used, and the chat's documents.
ColumnLayout {
    id: tab
    required property SidePanelView panel

    spacing: 18

    Text {
        text: SidePanelWords.sourcesHeading
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
        Accessible.name: text
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        font.weight: Font.DemiBold
        color: Theme.text
    }
    Text {
        Layout.fillWidth: true
        text: SidePanelWords.sourcesNote
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        color: Theme.secondaryText
    }

    PanelSection {
        objectName: "sourcesUsed"
        Layout.fillWidth: true
        title: SidePanelWords.pagesUsed
        Text {
            visible: (tab.panel?.lastSources.length ?? 0) === 0
            text: SidePanelWords.noPagesUsed
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
        Repeater {
            model: tab.panel?.lastSources ?? []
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
        objectName: "documentsAttached"
        Layout.fillWidth: true
        title: SidePanelWords.documentsAttached
        Text {
            visible: (tab.panel?.attachments.length ?? 0) === 0
            text: SidePanelWords.noDocumentsAttached
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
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
