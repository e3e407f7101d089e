import QtQuick

// Scrolls `flickable` from the keyboard while the sheet holding it has the focus: the arrows by a line,
// Page Up and Page Down by a page, Home and End to either end.
QtObject {
    id: scroller
    required property Flickable flickable

    function scrollBy(delta) {
        const f = flickable
        f.contentY = Math.max(0, Math.min(f.contentY + delta, f.contentHeight - f.height))
    }

    // Takes the key when it scrolls; gives whether it did.
    function handle(event) {
        const f = flickable
        switch (event.key) {
        case Qt.Key_Down: scrollBy(40); break
        case Qt.Key_Up: scrollBy(-40); break
        case Qt.Key_PageDown: scrollBy(f.height - 40); break
        case Qt.Key_PageUp: scrollBy(-(f.height - 40)); break
        case Qt.Key_Home: f.contentY = 0; break
        case Qt.Key_End: f.contentY = Math.max(0, f.contentHeight - f.height); break
        default: return false
        }
        event.accepted = true
        return true
    }
}
