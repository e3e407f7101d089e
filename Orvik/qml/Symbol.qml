import QtQuick
import Orvik

// A symbol by its name, drawn as a text glyph until the icon table's images arrive; one name, one glyph.
Text {
    id: symbol
    property string name
    readonly property var glyphs: ({
        "doc.text": "\u2630",
        "paperclip": "\u2398",
        "bubble.left": "\u2709",
        "chevron.right": "\u203A",
        "sidebar.right": "\u25E8",
        "checkmark.circle.fill": "\u2714",
        "tray.and.arrow.down": "\u2B73",
        "info.circle.fill": "\u2139",
        "calendar.badge.plus": "\u2637",
        "exclamationmark.triangle.fill": "\u26A0",
        "xmark": "\u2715",
        "sparkles": "\u2726",
        "leaf": "\u2766",
        "magnifyingglass": "\u2315",
        "arrow.triangle.branch": "\u2442",
        "calendar": "\u2637",
        "envelope": "\u2709",
        "graduationcap": "\u2302",
        "list.number": "\u2116",
        "text.alignleft": "\u2261",
        "text.book.closed": "\u2338",
        "checklist": "\u2611",
        "sidebar.left": "\u25E7",
        "desktopcomputer": "\u25A3",
        "cloud": "\u2601",
        "key": "\u26BF",
        "key.fill": "\u26BF"
    })
    text: glyphs[name] !== undefined ? glyphs[name] : ""
    font.family: Theme.uiFont
    color: Theme.secondaryText
    Accessible.ignored: true
}
