import QtQuick
import QtQuick.Controls

// A menu as wide as its widest item, so no label is cut.
Menu {
    width: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item && item.visible)
                widest = Math.max(widest, item.implicitWidth)
        }
        return Math.max(160, widest + leftPadding + rightPadding)
    }
}
