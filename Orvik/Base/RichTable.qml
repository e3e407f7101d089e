pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvik

// A table of rendered Markdown: its cells in a grid, each where its column's alignment puts it, the header
// row over a divider.
RichBlock {
    id: table
    width: box.width
    height: box.height
    Rectangle {
        id: box
        objectName: "table"
        width: Math.min(table.maxWidth, grid.implicitWidth + 16)
        height: grid.implicitHeight + 16
        radius: 6
        color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.18 * 0.35)
        clip: true
        Accessible.role: Accessible.Table
        GridLayout {
            id: grid
            objectName: "tableGrid"
            x: 8
            y: 8
            columns: Math.max(1, table.block.columns)
            columnSpacing: 14
            rowSpacing: 4
            Repeater {
                // Cells whose text did not change keep their delegates while the table streams in.
                model: RichPartsModel { parts: table.block.cells }
                delegate: InlineText {
                    required property richPart part
                    objectName: part.header ? "tableHeaderCell" : "tableCell"
                    Layout.row: part.row
                    Layout.column: part.column
                    Layout.alignment: (part.align === "right" ? Qt.AlignRight
                                       : part.align === "center" ? Qt.AlignHCenter : Qt.AlignLeft) | Qt.AlignTop
                    chat: table.chat
                    html: part.header ? "<b>" + part.html + "</b>" : part.html
                    Accessible.role: part.header ? Accessible.ColumnHeader : Accessible.Cell
                }
            }
            Rectangle {
                objectName: "tableDivider"
                Layout.row: 1
                Layout.column: 0
                Layout.columnSpan: grid.columns
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                implicitHeight: 1
                color: Theme.hairline
            }
        }
    }
}
