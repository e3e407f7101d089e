import QtQuick
import QtQuick.Controls
import Orvik

// A menu as wide as its widest item, so no label is cut. A menu inside it is shown by one of its items,
// drawn as plain text: a submenu's title may name something from outside.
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
    // The item that opens a submenu can be chosen only while the submenu can.
    delegate: PlainMenuItem {
        enabled: !subMenu || subMenu.enabled
    }
}
