import QtQuick
import QtQuick.Shapes
import Orvik

// The product's name written in the theme family's style at `size` points; the letters are cut from the
// one name in the words table. Each family's letters read the size through the loader that holds them: a
// component cannot name this file's ids cleanly, and Qt 6.4's Loader cannot make one bound to them. Pixel
// sizes are rounded as the engine rounds a number it gives an integer; a compiled binding would cut it.
Loader {
    id: mark
    property real size: 26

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

    // One faint copy of the cyberpunk word in the accent colour.
    component Glow: Text {
        text: CommonWords.appName.toUpperCase()
        textFormat: Text.PlainText
        color: Theme.faded(Theme.accent, (Theme.isDark ? 0.7 : 0.25) / 6)
    }

    Component {
        id: standard
        Column {
            id: standardMark
            readonly property real size: (parent as OrvikWordmark)?.size ?? 0
            readonly property color gold: Qt.rgba(201 / 255, 162 / 255, 75 / 255, 1)
            spacing: 2
            Item {
                width: initial.width + 1 + rest.width
                height: initial.height
                Text {
                    id: initial
                    text: CommonWords.appName.charAt(0)
                    textFormat: Text.PlainText
                    font.family: Theme.serifFont
                    font.pixelSize: Math.round(standardMark.size * 1.35)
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
                    font.pixelSize: Math.round(standardMark.size * 0.85)
                    font.letterSpacing: standardMark.size * 0.06
                    color: Theme.text
                }
            }
            Rectangle {
                objectName: "wordmarkBar"
                width: standardMark.size * 3.1
                height: 1.2
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: standardMark.gold }
                    GradientStop { position: 1; color: Theme.faded(standardMark.gold, 0) }
                }
            }
        }
    }

    Component {
        id: minimalist
        Text {
            id: minimalistMark
            readonly property real size: (parent as OrvikWordmark)?.size ?? 0
            text: CommonWords.appName.toLowerCase()
            textFormat: Text.PlainText
            font.family: Theme.systemFont
            font.pixelSize: Math.round(minimalistMark.size * 0.9)
            font.weight: Font.Medium
            font.letterSpacing: minimalistMark.size * 0.02
            color: Theme.text
        }
    }

    Component {
        id: gothic
        Column {
            id: gothicMark
            readonly property real size: (parent as OrvikWordmark)?.size ?? 0
            spacing: 3
            Text {
                text: CommonWords.appName
                textFormat: Text.PlainText
                font.family: Theme.serifFont
                font.pixelSize: Math.round(gothicMark.size * 1.05)
                font.weight: Font.Black
                font.letterSpacing: gothicMark.size * 0.04
                color: Theme.text
            }
            Row {
                spacing: 4
                Rectangle { width: gothicMark.size * 1.2; height: 1.5; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                Icon { name: "moon.fill"; size: gothicMark.size * 0.28; color: Theme.accent }
                Rectangle { width: gothicMark.size * 1.2; height: 1.5; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }

    Component {
        id: cyberpunk
        Item {
            id: neon
            readonly property real size: (parent as OrvikWordmark)?.size ?? 0
            readonly property color cyan: Qt.rgba(34 / 255, 211 / 255, 238 / 255, 1)
            readonly property font wordFont: Qt.font({ family: Theme.monoFont, pixelSize: neon.size * 0.85,
                                                       weight: Font.ExtraBold, letterSpacing: neon.size * 0.12 })
            readonly property real glowRadius: Theme.isDark ? 6 : 2
            width: metrics.advanceWidth
            height: metrics.height
            TextMetrics { id: metrics; font: neon.wordFont; text: CommonWords.appName.toUpperCase() }
            // The glow: faint copies of the word in the accent colour around the letters (no blur in Qt 6.4 Quick).
            Glow { x: -neon.glowRadius / 3; font: neon.wordFont }
            Glow { x: neon.glowRadius / 3; font: neon.wordFont }
            Glow { y: -neon.glowRadius / 3; font: neon.wordFont }
            Glow { y: neon.glowRadius / 3; font: neon.wordFont }
            Glow { x: -0.7 * neon.glowRadius / 3; y: -0.7 * neon.glowRadius / 3; font: neon.wordFont }
            Glow { x: 0.7 * neon.glowRadius / 3; y: 0.7 * neon.glowRadius / 3; font: neon.wordFont }
            Glow { x: -0.7 * neon.glowRadius / 3; y: 0.7 * neon.glowRadius / 3; font: neon.wordFont }
            Glow { x: 0.7 * neon.glowRadius / 3; y: -0.7 * neon.glowRadius / 3; font: neon.wordFont }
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
                        GradientStop { position: 1; color: neon.cyan }
                    }
                    PathText { x: 0; y: 0; font: neon.wordFont; text: CommonWords.appName.toUpperCase() }
                }
            }
        }
    }

    Component {
        id: terminal
        Row {
            id: terminalMark
            readonly property real size: (parent as OrvikWordmark)?.size ?? 0
            Text {
                text: "> " + CommonWords.appName.toLowerCase()
                textFormat: Text.PlainText
                font.family: Theme.monoFont
                font.pixelSize: Math.round(terminalMark.size * 0.75)
                color: Theme.text
            }
            Text {
                text: "_"
                textFormat: Text.PlainText
                font.family: Theme.monoFont
                font.pixelSize: Math.round(terminalMark.size * 0.75)
                font.bold: true
                color: Theme.accent
            }
        }
    }
}
