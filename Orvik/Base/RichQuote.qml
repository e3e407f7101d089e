import QtQuick
import Orvik

// A quote of rendered Markdown, behind a bar.
RichBlock {
    id: quote
    width: body.width
    height: body.height
    Row {
        id: body
        objectName: "quote"
        spacing: 8
        Rectangle {
            width: 3
            height: quoteText.height
            color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.5)
        }
        InlineText {
            id: quoteText
            chat: quote.chat
            html: quote.block.html
            color: Theme.secondaryText
            width: quote.fitted(implicitWidth + 11) - 11
        }
    }
}
