import QtQuick
import QtQuick.Controls

// A multi-line plain-text field. Tab and Shift+Tab move the focus on as they do from every other control, so
// keyboard users are never trapped in it; a tab character can still be pasted.
TextArea {
    id: area
    textFormat: TextEdit.PlainText

    function moveFocus(forward) {
        const next = area.nextItemInFocusChain(forward)
        if (next && next !== area) next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
    Keys.onPressed: (event) => {
        // Ctrl+Tab and Alt+Tab belong to the window manager and the window's own commands.
        const plain = !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier))
        if (!plain || (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)) return
        moveFocus(event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier))
        event.accepted = true
    }
}
