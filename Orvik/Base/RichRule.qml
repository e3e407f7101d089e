import QtQuick
import Orvik

// A rule of rendered Markdown across the column.
RichBlock {
    id: rule
    width: line.width
    height: line.height
    Rectangle {
        id: line
        objectName: "rule"
        width: rule.maxWidth
        height: 1
        color: Theme.hairline
    }
}
