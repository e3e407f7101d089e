import QtQuick
import Orvik
import Orvik.Chat

// A symbol of the chat screen, drawn as a glyph of the interface font until the shared icon table is in
// the app. `name` is the symbol's name; one glyph per meaning.
Text {
    id: icon
    property string name
    property real size: Theme.body

    readonly property var glyphs: ({
        "paperclip": "⎘", "mic": "◉", "mic.fill": "◉", "arrow.up": "↑", "stop.fill": "■", "waveform": "≋",
        "xmark.circle.fill": "✕", "leaf.fill": "✦", "chevron.down": "▾", "chevron.right": "▸",
        "chevron.up": "▴", "speaker.wave.2.circle": "♪", "stop.circle.fill": "■", "doc.on.doc": "⧉",
        "square.and.arrow.up": "⇪", "hand.thumbsup": "△", "hand.thumbsup.fill": "▲",
        "hand.thumbsdown": "▽", "hand.thumbsdown.fill": "▼", "doc.text": "▤"
    })
    text: glyphs[name] || ""
    font.family: "DejaVu Sans"
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
