import QtQuick
import QtQuick.Layouts
import Orvik
import Orvik.Chat

// Markdown drawn as a column of blocks (RichTextBlocks makes them from the core's parser and safe inline
// renderer). Every text can be selected; a page link opens its Library page and every other link is
// refused (ChatPage.openLink).
Column {
    id: rich
    objectName: "richText"
    required property ChatPage chat
    // The message list's RichTextModel of the text (only its changed blocks are drawn again), or [].
    property var blocks: []
    // true: as wide as `maxWidth`; false: only as wide as the text needs, never wider than `maxWidth`.
    property bool fillsWidth: true
    property real maxWidth: 600

    readonly property real size: Theme.readingSize
    readonly property real lineSpacing: size * 0.22
    spacing: size * 0.75
    width: fillsWidth ? maxWidth : undefined

    function headingSize(level) { return level === 1 ? 22 : level === 2 ? 18 : level === 3 ? 16 : 15 }
    function paragraphHtml(html) {
        return "<p style=\"margin:0; line-height:" + lineSpacing + "px; -qt-line-height-type:line-distance\">" + html + "</p>"
    }
    function fitted(natural) { return fillsWidth ? maxWidth : Math.min(maxWidth, natural) }

    component InlineText: TextEdit {
        property string html
        objectName: "inlineText"
        readOnly: true
        selectByMouse: true
        persistentSelection: false
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        text: rich.paragraphHtml(html)
        font.family: Theme.readingFont
        font.pixelSize: rich.size
        color: Theme.text
        selectionColor: Theme.selection
        selectedTextColor: Theme.text
        onLinkActivated: (link) => rich.chat.openLink(link)
        HoverHandler { cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor }
    }

    Repeater {
        model: rich.blocks
        delegate: Loader {
            id: blockLoader
            required property var block
            sourceComponent: block.kind === "heading" ? heading
                           : block.kind === "list" ? list
                           : block.kind === "code" ? code
                           : block.kind === "quote" ? quote
                           : block.kind === "table" ? table
                           : block.kind === "rule" ? rule
                           : paragraph
        }
    }

    Component {
        id: paragraph
        InlineText {
            objectName: "paragraph"
            html: parent.block.html
            width: rich.fitted(implicitWidth)
        }
    }
    Component {
        id: heading
        InlineText {
            objectName: "heading"
            html: parent.block.html
            font.family: Theme.titleFont
            font.weight: Theme.titleWeight
            font.pixelSize: rich.headingSize(parent.block.level)
            topPadding: parent.block.level <= 2 ? 4 : 0
            width: rich.fitted(implicitWidth)
        }
    }
    Component {
        id: list
        Column {
            objectName: "list"
            readonly property var block: parent.block
            spacing: 3
            Repeater {
                model: parent.block.items
                delegate: Item {
                    id: listItem
                    required property var modelData
                    objectName: "listItem"
                    readonly property real indent: 18 * modelData.level
                    width: rich.fitted(indent + 22 + itemText.implicitWidth)
                    height: Math.max(itemText.height, marker.height)
                    Text {
                        id: marker
                        objectName: "listMarker"
                        x: listItem.indent
                        y: itemText.baselineOffset - baselineOffset
                        width: Math.max(16, implicitWidth)
                        horizontalAlignment: Text.AlignRight
                        text: listItem.modelData.marker
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.body
                        color: Theme.secondaryText
                    }
                    InlineText {
                        id: itemText
                        x: marker.x + marker.width + 6
                        width: listItem.width - x
                        html: listItem.modelData.html
                    }
                }
            }
        }
    }
    Component {
        id: code
        Rectangle {
            objectName: "codeBlock"
            readonly property var block: parent.block
            width: rich.fitted(codeText.implicitWidth)
            height: codeText.implicitHeight
            radius: 6
            color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.18 * 0.6)
            Flickable {
                anchors.fill: parent
                contentWidth: codeText.implicitWidth
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                TextEdit {
                    id: codeText
                    objectName: "codeText"
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.NoWrap
                    padding: 8
                    text: parent.parent.parent.block.code
                    font.family: "JetBrains Mono"
                    font.pixelSize: Theme.callout
                    color: Theme.text
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.text
                }
            }
        }
    }
    Component {
        id: quote
        Row {
            objectName: "quote"
            readonly property var block: parent.block
            spacing: 8
            Rectangle {
                width: 3
                height: quoteText.height
                color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.5)
            }
            InlineText {
                id: quoteText
                html: parent.block.html
                color: Theme.secondaryText
                width: rich.fitted(implicitWidth + 11) - 11
            }
        }
    }
    Component {
        id: table
        Rectangle {
            objectName: "table"
            readonly property var block: parent.block
            width: Math.min(rich.maxWidth, grid.implicitWidth + 16)
            height: grid.implicitHeight + 16
            radius: 6
            color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.18 * 0.35)
            clip: true
            GridLayout {
                id: grid
                objectName: "tableGrid"
                x: 8
                y: 8
                columns: Math.max(1, parent.block.columns)
                columnSpacing: 14
                rowSpacing: 4
                Repeater {
                    model: grid.parent.block.cells
                    delegate: InlineText {
                        required property var modelData
                        objectName: modelData.header ? "tableHeaderCell" : "tableCell"
                        Layout.row: modelData.row
                        Layout.column: modelData.column
                        Layout.alignment: (modelData.align === "right" ? Qt.AlignRight
                                           : modelData.align === "center" ? Qt.AlignHCenter : Qt.AlignLeft) | Qt.AlignTop
                        html: modelData.header ? "<b>" + modelData.html + "</b>" : modelData.html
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
    Component {
        id: rule
        Rectangle {
            objectName: "rule"
            width: rich.maxWidth
            height: 1
            color: Theme.hairline
        }
    }
}
