pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvik

// The incognito mark: a ghost drawn as a dotted outline with two eyes, 0.85 as wide as high, fitted
// into the space it is given.
Item {
    id: ghost
    property real lineWidth: 1.5
    property color color: Theme.secondaryText

    implicitWidth: 10
    implicitHeight: 12

    Item {
        id: figure
        width: Math.min(ghost.width, ghost.height * 0.85)
        height: width / 0.85
        anchors.centerIn: parent

        Shape {
            anchors.fill: parent
            // Smoothed by the shape itself: drawn through a multisampled layer, the dotted outline is lost
            // at twice the scale and only the eyes show.
            antialiasing: true
            ShapePath {
                strokeColor: ghost.color
                strokeWidth: ghost.lineWidth
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                // Dash and gap are in line widths: a dot 0.1 points long every 2.4 line widths.
                strokeStyle: ShapePath.DashLine
                dashPattern: [0.1 / ghost.lineWidth, 2.4]
                PathSvg { path: ArtGeometry.ghost(figure.width, figure.height) }
            }
        }
        Repeater {
            model: [0.36, 0.64]
            Rectangle {
                required property real modelData
                width: figure.width * 0.14
                height: width
                radius: width / 2
                x: figure.width * modelData - width / 2
                y: figure.height * 0.45 - height / 2
                color: ghost.color
            }
        }
    }
}
