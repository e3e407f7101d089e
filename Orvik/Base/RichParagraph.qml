import QtQuick
import Orvik

// A paragraph of rendered Markdown.
RichBlock {
    id: paragraph
    width: body.width
    height: body.height
    InlineText {
        id: body
        objectName: "paragraph"
        chat: paragraph.chat
        html: paragraph.block.html
        width: paragraph.fitted(implicitWidth)
    }
}
