import QtQuick
import QtQuick.Shapes
import Orvik

// The cyberpunk family's picture: a glowing disc sinking behind a perspective grid.
Item {
    id: art
    readonly property color cyan: Qt.rgba(34 / 255, 211 / 255, 238 / 255, 1)
    readonly property color glow: Theme.faded(Theme.accent, Theme.isDark ? 0.55 : 0.35)
    readonly property rect disc: ArtGeometry.gridDisc(width, height)
    clip: true

    Rectangle {
        x: art.disc.x
        y: art.disc.y
        width: art.disc.width
        height: art.disc.height
        radius: width / 2
        color: Theme.faded(art.glow, 0.5)
    }
    Rectangle {
        y: art.height * 0.45
        width: art.width
        height: art.height - y
        color: Theme.sidebar
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.faded(art.cyan, Theme.isDark ? 0.45 : 0.3)
            strokeWidth: 0.8
            fillColor: "transparent"
            PathSvg { path: ArtGeometry.gridHorizontals(art.width, art.height) }
        }
        ShapePath {
            strokeColor: art.glow
            strokeWidth: 0.8
            fillColor: "transparent"
            PathSvg { path: ArtGeometry.gridConvergers(art.width, art.height) }
        }
    }
}
