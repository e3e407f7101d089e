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
        text: "Where an answer came from"
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        font.weight: Font.DemiBold
        color: Theme.text
    }
    Text {
        Layout.fillWidth: true
        text: "Orvik shows sources only when it actually used them: pages from your Library and documents you attached. It does not invent citations from memory."
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        color: Theme.secondaryText
    }

    PanelSection {
        objectName: "sourcesUsed"
        Layout.fillWidth: true
        title: "Library pages used"
        Text {
            visible: tab.panel.lastSources.length === 0
            text: "None in the last answer."
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
        Repeater {
            model: tab.panel.lastSources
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
        title: "Documents attached"
        Text {
            visible: tab.panel.attachments.length === 0
            text: "None."
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
        Repeater {
            model: tab.panel.attachments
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
