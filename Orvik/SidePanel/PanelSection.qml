import QtQuick
import QtQuick.Layouts
import Orvik
import Orvik.SidePanel

// A titled list of the side panel: the title, the hint at the right edge when there is one, then the
// content, 8 points below.
ColumnLayout {
    id: section
    property string title
    property string hint
    default property alias content: body.data

    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Text {
            text: section.title
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Item { Layout.fillWidth: true }
        Text {
            visible: section.hint !== ""
            text: section.hint
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
        }
    }
    ColumnLayout {
        id: body
        Layout.fillWidth: true
        spacing: 4
    }
}
