import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik

// One row of the palette, with its section's name above it when it starts a section: the symbol, the
// title and second line, the key shown for it, and on the first nine rows the badge of its Ctrl+digit.
// A click anywhere on the row runs it; hovering changes nothing.
Column {
    id: row
    required property int index
    required property string itemId
    required property string section
    required property bool header
    required property string title
    required property string subtitle
    required property string icon
    required property string shortcut
    required property string badge
    required property string badgeHelp
    property bool highlighted
    signal activated()

    width: ListView.view ? ListView.view.width : implicitWidth

    Text {
        objectName: "paletteHeader"
        visible: row.header
        width: row.width
        leftPadding: 14
        rightPadding: 14
        topPadding: 10
        bottomPadding: 4
        text: row.section
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        color: Theme.secondaryText
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Rectangle {
        objectName: "paletteRow"
        width: row.width
        height: line.implicitHeight + 14
        color: row.highlighted ? Theme.selection : "transparent"
        Accessible.role: Accessible.ListItem
        Accessible.name: row.subtitle === "" ? row.title : row.title + ", " + row.subtitle
        Accessible.selected: row.highlighted
        // The key shown at the right is the row's shortcut, the badge's Ctrl+digit is said with its help.
        Accessible.description: row.badgeHelp
        property string accessibleShortcut: row.shortcut

        MouseArea {
            anchors.fill: parent
            onClicked: row.activated()
        }

        RowLayout {
            id: line
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 10

            Icon {
                Layout.preferredWidth: 20
                name: row.icon
                color: Theme.secondaryText
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    Layout.fillWidth: true
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    visible: row.subtitle !== ""
                    text: row.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
            }
            Text {
                visible: row.shortcut !== ""
                text: row.shortcut
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
            Rectangle {
                objectName: "paletteBadge"
                visible: row.badge !== ""
                implicitWidth: badgeText.implicitWidth + 8
                implicitHeight: badgeText.implicitHeight + 2
                radius: 4
                color: "transparent"
                border.color: Theme.hairline
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: row.badge
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption2
                    color: Theme.secondaryText
                }
                HoverHandler { id: badgeHover }
                ToolTip.visible: badgeHover.hovered
                ToolTip.text: row.badgeHelp
                ToolTip.delay: 600
            }
        }
    }
}
