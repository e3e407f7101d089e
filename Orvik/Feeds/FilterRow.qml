import QtQuick
import QtQuick.Controls
import Orvik

// One row of the feed column: a symbol, the list's name and, when above 0, its count. Shaded while its list
// is the chosen one, and outlined too while the keyboard works in the column. The column takes the keys,
// never the row.
AbstractButton {
    id: row
    property string symbol
    property int count: 0
    property bool chosen: false
    property bool outlined: false

    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    Accessible.role: Accessible.ListItem
    Accessible.name: count > 0 ? text + ", " + count : text
    Accessible.selected: chosen

    contentItem: Row {
        spacing: 8
        Item {
            width: 16
            height: label.height
            Icon {
                anchors.centerIn: parent
                name: row.symbol
                size: Theme.caption
                color: Theme.secondaryText
            }
        }
        Text {
            id: label
            width: row.availableWidth - 24 - (number.visible ? number.width + 8 : 0)
            text: row.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
        }
        Text {
            id: number
            visible: row.count > 0
            anchors.verticalCenter: label.verticalCenter
            text: row.count
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption2
            color: Theme.secondaryText
        }
    }
    background: Rectangle {
        radius: 7
        color: row.chosen ? Theme.selection : "transparent"
        border.width: row.outlined ? 1.5 : 0
        border.color: Theme.accent
    }
}
