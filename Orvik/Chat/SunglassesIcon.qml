import QtQuick
import QtQuick.Shapes
import Orvik
import Orvik.Chat

// The Private mark: sunglasses, the lenses filled while `filled`, the frame stroked over them, fitted
// into the space it is given. Drawn on a 36 × 28 grid and scaled down, strokes with it.
Item {
    id: glasses
    property bool filled: false
    property real lineWidth: 1.6
    property color color: Theme.text

    implicitWidth: 18
    implicitHeight: 14
    Accessible.ignored: true

    readonly property string lenses: "M3.2 9.2 L16 9.2 L15.2 17.2 Q14.4 23.6 9.6 23.6 Q4.8 23.6 4 17.2 Z "
                                     + "M20 9.2 L32.8 9.2 L32 17.2 Q31.2 23.6 26.4 23.6 Q21.6 23.6 20.8 17.2 Z"

    Item {
        width: 36
        height: 28
        anchors.centerIn: parent
        scale: Math.min(glasses.width / 36, glasses.height / 28)

        Shape {
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeColor: "transparent"
                fillColor: glasses.filled ? glasses.color : "transparent"
                PathSvg { path: glasses.lenses }
            }
            ShapePath {
                strokeColor: glasses.color
                strokeWidth: glasses.lineWidth * 1.4
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                // Lens rims, the bridge between them and the bar with its two hinges.
                PathSvg { path: glasses.lenses + " M16 10.8 Q18 8.8 20 10.8 M1.2 6.4 L3.2 9.2 M34.8 6.4 L32.8 9.2" }
            }
        }
    }
}
