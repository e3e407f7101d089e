import QtQuick
import QtQuick.Shapes
import Orvik

// The Private mark: sunglasses stretched to the space they are given (width and height scale apart),
// the lenses filled and the frame stroked 1.4 line widths wide over them. While not `filled` (the chip of
// a chat that is not Private) the lenses are outlined instead, so that the two states read apart.
Item {
    id: glasses
    property bool filled: true
    property real lineWidth: 1
    property color color: Theme.text

    implicitWidth: 13
    implicitHeight: 10
    Accessible.ignored: true

    Shape {
        anchors.fill: parent
        // Smoothed by the shape itself: a multisampled layer under a path that changes with the size
        // crashes Qt 6.4's shape renderer when the mark is made and resized in a popup.
        antialiasing: true
        ShapePath {
            fillRule: ShapePath.WindingFill
            fillColor: glasses.filled ? glasses.color : "transparent"
            strokeColor: glasses.filled ? "transparent" : glasses.color
            strokeWidth: glasses.lineWidth
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: ArtGeometry.sunglassLenses(glasses.width, glasses.height) }
        }
        ShapePath {
            fillColor: "transparent"
            strokeColor: glasses.color
            strokeWidth: glasses.lineWidth * 1.4
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            miterLimit: 10
            PathSvg { path: ArtGeometry.sunglassFrame(glasses.width, glasses.height) }
        }
    }
}
