import QtQuick
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// One section of a grouped settings form: a short plain-text header (or none) over a rounded card that
// holds the section's rows, top to bottom.
ColumnLayout {
    id: section
    property string header
    default property alias content: body.data

    Layout.fillWidth: true
    spacing: 6

    Text {
        visible: section.header !== ""
        text: section.header
        textFormat: Text.PlainText
        Accessible.name: text
        leftPadding: 4
        font.family: Theme.uiFont
        font.pixelSize: Theme.headline
        font.weight: Font.DemiBold
        color: Theme.text
        Accessible.role: Accessible.Heading
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 24
        radius: 8
        color: Theme.card
        border.color: Theme.hairline

        ColumnLayout {
            id: body
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 8
        }
    }
}
