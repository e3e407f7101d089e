import QtQuick
import QtQuick.Shapes
import Orvik

// The gothic family's picture: a crescent moon over eight spires.
Shape {
    id: art
    clip: true
    // Multisampled for smooth edges; the software renderer smooths them itself and draws no layer at a
    // scale above 1.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4

    ShapePath {
        strokeColor: "transparent"
        fillColor: Theme.faded(Theme.accent, 0.55)
        PathSvg { path: ArtGeometry.moon(art.width, art.height) }
    }
    ShapePath {
        strokeColor: "transparent"
        fillColor: Theme.faded(Theme.text, Theme.isDark ? 0.14 : 0.18)
        PathSvg { path: ArtGeometry.spires(art.width, art.height) }
    }
}
