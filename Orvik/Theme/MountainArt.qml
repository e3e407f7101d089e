pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvik

// The standard family's picture: a sun behind three ridges with bands of mist, and a gold seam. The
// launch intro animates sunRise and seam from 0 to 1.
Item {
    id: art
    property real sunRise: 1
    property real seam: 1

    readonly property color gold: Qt.rgba(201 / 255, 162 / 255, 75 / 255, 1)
    readonly property rect sunRect: ArtGeometry.sun(width, height, sunRise)
    readonly property bool dark: Theme.isDark

    component Ridge: Shape {
        id: ridge
        property string list
        property real lightOpacity
        property real darkOpacity
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            fillColor: Theme.faded(Theme.text, art.dark ? ridge.darkOpacity : ridge.lightOpacity)
            PathSvg { path: ArtGeometry.ridge(art.width, art.height, ridge.list) }
        }
    }
    component Mist: Rectangle {
        property real centreY
        width: art.width * 0.9
        height: art.height * 0.035
        radius: height / 2
        x: art.width * 0.5 - width / 2
        y: centreY - height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.faded(Theme.sidebar, 0) }
            GradientStop { position: 0.5; color: Theme.faded(Theme.sidebar, 0.75) }
            GradientStop { position: 1; color: Theme.faded(Theme.sidebar, 0) }
        }
    }

    // Multisampled for smooth edges; the software renderer smooths them itself and draws no layer at a
    // scale above 1.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4

    Rectangle {
        objectName: "mountainSun"
        x: art.sunRect.x
        y: art.sunRect.y
        width: art.sunRect.width
        height: art.sunRect.height
        radius: width / 2
        color: Theme.faded(art.gold, art.dark ? 0.16 : 0.28)
    }
    Ridge { list: "A"; lightOpacity: 0.10; darkOpacity: 0.07 }
    Mist { centreY: art.height * 0.5 }
    Ridge { list: "B"; lightOpacity: 0.17; darkOpacity: 0.11 }
    Mist { centreY: art.height * 0.66 }
    Ridge { list: "C"; lightOpacity: 0.26; darkOpacity: 0.17 }
    Shape {
        anchors.fill: parent
        visible: art.seam > 0
        ShapePath {
            strokeColor: Theme.faded(art.gold, art.dark ? 0.6 : 0.85)
            strokeWidth: 1.3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10
            PathSvg { path: ArtGeometry.seam(art.width, art.height, art.seam) }
        }
    }
}
