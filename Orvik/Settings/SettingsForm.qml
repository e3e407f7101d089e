import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// A settings pane: its sections in a column of a readable width, centred, scrolling when taller than the
// window and to the control the keyboard focus moves to.
Flickable {
    id: form
    default property alias sections: column.data

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    // The control that takes the keyboard focus scrolls into view, so Tab can walk the whole form.
    Connections {
        target: form.Window.window
        function onActiveFocusItemChanged() { form.reveal(form.Window.window.activeFocusItem) }
    }
    function reveal(item) {
        let inside = item
        while (inside && inside !== column) inside = inside.parent
        if (!inside) return
        // A control reached by Tab comes wholly into sight, so that its focus mark shows. Any other comes
        // into sight only when none of it is: one that can be clicked never moves under the pointer.
        const byKeys = item.focusReason === Qt.TabFocusReason || item.focusReason === Qt.BacktabFocusReason
        const top = item.mapToItem(contentItem, 0, 0).y
        const bottom = top + item.height
        if (byKeys ? top < contentY : bottom <= contentY) contentY = Math.max(0, top - 12)
        else if (byKeys ? bottom > contentY + height : top >= contentY + height)
            contentY = Math.min(contentHeight - height, bottom + 12 - height)
    }

    ColumnLayout {
        id: column
        width: Math.min(form.width - 64, 680)
        x: (form.width - width) / 2
        y: 24
        spacing: 20
    }
}
