import QtQuick
import Orvik

// What every block of rendered Markdown (RichTextBlocks::blocks) is given: its map, the page that opens its
// links, and its width: `maxWidth` when it `fillsWidth`, else only as wide as its text needs, never wider
// than `maxWidth`. The message list draws an answer's blocks as rows of their own; RichText draws a user's
// message as a column of them.
Item {
    required property var block
    property QtObject chat
    property real maxWidth: 600
    property bool fillsWidth: true
    function fitted(natural) { return fillsWidth ? maxWidth : Math.min(maxWidth, natural) }
}
