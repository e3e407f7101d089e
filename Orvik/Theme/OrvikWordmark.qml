import QtQuick
import QtQuick.Shapes
import Orvik

// The product's name written in the theme family's style at `size` points; the letters are cut from the
// one name in the words table.
Loader {
    id: mark
    property real size: 26
    readonly property color gold: Qt.rgba(201 / 255, 162 / 255, 75 / 255, 1)
    readonly property color cyan: Qt.rgba(34 / 255, 211 / 255, 238 / 255, 1)

    Accessible.role: Accessible.StaticText
    Accessible.name: CommonWords.appName

    sourceComponent: {
        switch (Theme.family) {
        case "minimalist": return minimalist
        case "gothic": return gothic
        case "cyberpunk": return cyberpunk
        case "terminal": return terminal
        default: return standard
        }
    }

    Component {
        id: standard
        Column {
            spacing: 2
            Item {
                width: initial.width + 1 + rest.width
                height: initial.height
                Text {
                    id: initial
                    text: CommonWords.appName.charAt(0)
                    textFormat: Text.PlainText
                    font.family: Theme.serifFont
                    font.pixelSize: mark.size * 1.35
                    font.weight: Font.ExtraLight
                    color: Theme.text
                }
                Text {
                    id: rest
                    x: initial.width + 1
                    anchors.baseline: initial.baseline
                    text: CommonWords.appName.slice(1)
                    textFormat: Text.PlainText
                    font.family: Theme.serifFont
                    font.pixelSize: mark.size * 0.85
                    font.letterSpacing: mark.size * 0.06
                    color: Theme.text
                }
            }
            Rectangle {
                objectName: "wordmarkBar"
                width: mark.size * 3.1
                height: 1.2
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: mark.gold }
                    GradientStop { position: 1; color: Theme.faded(mark.gold, 0) }
                }
            }
        }
    }

    Component {
        id: minimalist
        Text {
            text: CommonWords.appName.toLowerCase()
            textFormat: Text.PlainText
            font.family: Theme.systemFont
            font.pixelSize: mark.size * 0.9
            font.weight: Font.Medium
            font.letterSpacing: mark.size * 0.02
            color: Theme.text
        }
    }

    Component {
        id: gothic
        Column {
            spacing: 3
            Text {
                text: CommonWords.appName
                textFormat: Text.PlainText
                font.family: Theme.serifFont
                font.pixelSize: mark.size * 1.05
                font.weight: Font.Black
                font.letterSpacing: mark.size * 0.04
                color: Theme.text
            }
            Row {
                spacing: 4
                Rectangle { width: mark.size * 1.2; height: 1.5; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                Icon { name: "moon.fill"; size: mark.size * 0.28; color: Theme.accent }
                Rectangle { width: mark.size * 1.2; height: 1.5; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }

    Component {
        id: cyberpunk
        Item {
            id: neon
            readonly property font wordFont: Qt.font({ family: Theme.monoFont, pixelSize: mark.size * 0.85,
                                                       weight: Font.ExtraBold, letterSpacing: mark.size * 0.12 })
            readonly property real glowRadius: Theme.isDark ? 6 : 2
            width: metrics.advanceWidth
            height: metrics.height
            TextMetrics { id: metrics; font: neon.wordFont; text: CommonWords.appName.toUpperCase() }
            // The glow: faint copies of the word in the accent colour around the letters (no blur in Qt 6.4 Quick).
            Repeater {
                model: [[-1, 0], [1, 0], [0, -1], [0, 1], [-0.7, -0.7], [0.7, 0.7], [-0.7, 0.7], [0.7, -0.7]]
                Text {
                    required property var modelData
                    x: modelData[0] * neon.glowRadius / 3
                    y: modelData[1] * neon.glowRadius / 3
                    text: CommonWords.appName.toUpperCase()
                    textFormat: Text.PlainText
                    font: neon.wordFont
                    color: Theme.faded(Theme.accent, (Theme.isDark ? 0.7 : 0.25) / 6)
                }
            }
            Shape {
                anchors.fill: parent
                // Multisampled for smooth edges; the software renderer smooths them itself and draws no layer at a
                // scale above 1.
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                layer.samples: 4
                ShapePath {
                    strokeColor: "transparent"
                    fillGradient: LinearGradient {
                        x1: 0; y1: 0; x2: neon.width; y2: 0
                        GradientStop { position: 0; color: Theme.accent }
                        GradientStop { position: 1; color: mark.cyan }
                    }
                    PathText { x: 0; y: 0; font: neon.wordFont; text: CommonWords.appName.toUpperCase() }
                }
            }
        }
    }

    Component {
        id: terminal
        Row {
            Text {
                text: "> " + CommonWords.appName.toLowerCase()
                textFormat: Text.PlainText
                font.family: Theme.monoFont
                font.pixelSize: mark.size * 0.75
                color: Theme.text
            }
            Text {
                text: "_"
                textFormat: Text.PlainText
                font.family: Theme.monoFont
                font.pixelSize: mark.size * 0.75
                font.bold: true
                color: Theme.accent
            }
        }
    }
}
