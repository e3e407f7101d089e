import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.SidePanel

// The way from the side panel into the Library save: one card with a sentence that says what saving does
// now, or why it cannot. Disabled, it stays visible at reduced opacity.
Button {
    id: card
    required property SidePanelView panel

    objectName: "saveCard"
    enabled: panel?.canSave ?? false
    opacity: enabled ? 1.0 : 0.55
    padding: 12
    Accessible.name: SidePanelWords.saveToLibrary
    Accessible.description: panel?.saveHint ?? ""

    contentItem: RowLayout {
        spacing: 12
        Icon {
            Layout.preferredWidth: 28
            Layout.alignment: Qt.AlignTop
            name: "doc.text"
            size: 20
            color: Theme.text
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3
            Text {
                text: SidePanelWords.saveToLibrary
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Text {
                objectName: "saveHint"
                Layout.fillWidth: true
                text: card.panel?.saveHint ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
        }
        Icon {
            Layout.alignment: Qt.AlignTop
            name: "chevron.right"
            size: 12
        }
    }
    background: Rectangle {
        radius: 10
        color: Theme.card
        border.color: card.visualFocus ? Theme.accent : Theme.edge
        border.width: 1
    }
    onClicked: panel.save()
}
