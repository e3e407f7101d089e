pragma ComponentBehavior: Bound
import QtQuick
import Orvik

// A list of rendered Markdown: each item indented by its level, behind its bullet or number.
RichBlock {
    id: list
    width: body.width
    height: body.height
    Column {
        id: body
        objectName: "list"
        spacing: 3
        Accessible.role: Accessible.List
        Repeater {
            // Items whose text did not change keep their delegates while the list streams in.
            model: RichPartsModel { parts: list.block.items }
            delegate: Item {
                id: listItem
                required property richPart part
                objectName: "listItem"
                readonly property real indent: 18 * part.level
                width: list.fitted(indent + 22 + itemText.implicitWidth)
                height: Math.max(itemText.height, marker.height)
                Text {
                    id: marker
                    objectName: "listMarker"
                    x: listItem.indent
                    y: itemText.baselineOffset - baselineOffset
                    width: Math.max(16, implicitWidth)
                    horizontalAlignment: Text.AlignRight
                    text: listItem.part.marker
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    color: Theme.secondaryText
                }
                InlineText {
                    id: itemText
                    x: marker.x + marker.width + 6
                    width: listItem.width - x
                    chat: list.chat
                    html: listItem.part.html
                    Accessible.role: Accessible.ListItem
                    // A number or letter that orders the item is said; a bullet only marks it.
                    Accessible.description: /[0-9A-Za-z]/.test(listItem.part.marker) ? listItem.part.marker : ""
                }
            }
        }
    }
}
