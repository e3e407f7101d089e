pragma ComponentBehavior: Bound

import QtQuick
import Orvik
import Orvik.Help

// The launch intro over the whole window while `view.playingIntro`: the sidebar colour and the theme's art,
// the wordmark in the lower half with the line of the user's choice below it. The art rises and the line
// fades in; after 2.1 seconds the art shrinks into the lower-left corner to the sidebar's width while the
// rest fades; at 3.4 seconds the intro ends. It never takes a click or a key.
Item {
    id: intro
    required property ContentView view

    objectName: "introOverlay"
    visible: view.playingIntro || opacity > 0
    opacity: view.playingIntro ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 250 } }
    Accessible.ignored: true

    property bool risen: false
    property bool shrunk: false
    property real rise: risen ? 1 : 0
    property real shrink: shrunk ? 1 : 0
    Behavior on rise { NumberAnimation { duration: 1800; easing.type: Easing.OutCubic } }
    Behavior on shrink { NumberAnimation { duration: 1200; easing.type: Easing.InOutQuad } }

    readonly property bool showsWords: words.content !== "nothing"
    readonly property real artWidth: width + (AppModel.preferences.sidebarWidth - width) * shrink
    readonly property real artHeight: height + (260 - height) * shrink

    IntroView {
        id: words
        model: HelpState
    }

    function start() {
        words.prepare()
        risen = false
        shrunk = false
        riseTimer.restart()
        shrinkTimer.restart()
        endTimer.restart()
    }
    Component.onCompleted: if (view.playingIntro) start()
    Connections {
        target: intro.view
        function onPlayingIntroChanged() { if (intro.view.playingIntro) intro.start() }
    }

    // The rise starts on the frame after the first, so that it is seen from its beginning.
    Timer { id: riseTimer; interval: 16; onTriggered: intro.risen = true }
    Timer { id: shrinkTimer; interval: 2100; onTriggered: intro.shrunk = true }
    Timer { id: endTimer; objectName: "introEnd"; interval: 3400; onTriggered: intro.view.playingIntro = false }

    Rectangle {
        objectName: "introBackdrop"
        anchors.fill: parent
        color: Theme.sidebar
        opacity: 1 - intro.shrink
    }

    Item {
        objectName: "introArt"
        x: 0
        y: intro.height - height
        width: intro.artWidth
        height: intro.artHeight
        clip: true
        // Made only while the intro shows: the picture the window's size is a texture as large, which
        // nothing needs once the intro is over.
        Loader {
            anchors.fill: parent
            active: intro.visible
            sourceComponent: ThemeArt {
                rise: intro.rise
                opacity: Theme.family === "standard" ? 1 : intro.rise
            }
        }
    }

    Item {
        x: 0
        y: intro.height / 2
        width: intro.width
        height: intro.height / 2
        visible: intro.showsWords
        opacity: 1 - intro.shrink

        Column {
            anchors.centerIn: parent
            spacing: 14
            OrvikWordmark {
                objectName: "introWordmark"
                anchors.horizontalCenter: parent.horizontalCenter
                size: 40
            }
            Text {
                objectName: "introLine"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: words.line.length > 0
                width: Math.min(implicitWidth, 460)
                text: words.line
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.serifFont
                font.pixelSize: 17
                font.weight: Font.Light
                font.italic: true
                color: Theme.secondaryText
                opacity: intro.rise
            }
        }
    }
}
