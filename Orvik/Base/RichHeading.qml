import QtQuick
import Orvik

// A heading of rendered Markdown, sized by its level.
RichBlock {
    id: heading
    width: body.width
    height: body.height
    InlineText {
        id: body
        objectName: "heading"
        chat: heading.chat
        html: heading.block.html
        font.family: Theme.titleFont
        font.weight: Theme.titleWeight
        font.pixelSize: heading.block.level === 1 ? 22 : heading.block.level === 2 ? 18 : heading.block.level === 3 ? 16 : 15
        topPadding: heading.block.level <= 2 ? 4 : 0
        width: heading.fitted(implicitWidth)
        Accessible.role: Accessible.Heading
    }
}
