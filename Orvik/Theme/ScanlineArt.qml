pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvik

// The terminal family's picture: faint scan lines and a short terminal log.
Item {
    id: art
    clip: true

    Shape {
        anchors.fill: parent
        visible: art.height > 0
        ShapePath {
            strokeColor: "transparent"
            fillColor: Theme.faded(Theme.accent, Theme.isDark ? 0.05 : 0.04)
            PathSvg { path: ArtGeometry.scanlines(art.width, art.height) }
        }
    }
    Repeater {
        model: [CommonWords.artCommand, CommonWords.artLocalModel, CommonWords.artLibraryReady, CommonWords.artPrompt]
        Text {
            required property string modelData
            required property int index
            x: 14
            y: art.height * 0.45 + 14 * index - height / 2
            text: modelData
            textFormat: Text.PlainText
            font.family: Theme.monoFont
            font.pixelSize: Theme.caption2
            color: Theme.faded(Theme.accent, 0.35)
        }
    }
}
