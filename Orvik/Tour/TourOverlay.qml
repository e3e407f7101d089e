pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Orvik
import Orvik.Tour

// The guided tour over the whole window while it runs: the window dimmed but for a rounded cut-out around
// the stop's element, an accent ring on the cut-out, and the stop's card beside it with Skip, Back and
// Next (Done on the last stop). Clicks anywhere on it, the cut-out included, do nothing: the window beneath
// takes none while the tour runs. Escape skips the tour and Return goes on, wherever the keys are; the card
// takes the keys while it shows and gives them back when the tour ends.
Item {
    id: overlay
    objectName: "tourOverlay"
    // What had the keys before the tour started.
    property Item returnTo: null
    // Where the cut-out and the card go.
    readonly property TourView placing: view

    visible: opacity > 0
    // Made as its tour starts, it still fades in: it shows from its completion on.
    property bool completed: false
    Component.onCompleted: completed = true
    opacity: TourState.running && completed ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

    TourView {
        id: view
        model: TourState
        overlay: overlay
    }

    // The cut-out and the card move to the next stop with the window's ease-out.
    component Eased: Behavior { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    // Without a cut-out the hole closes to a point in the middle, so it opens and closes from there.
    QtObject {
        id: hole
        property real x: view.hasCutOut ? view.cutOut.x : overlay.width / 2
        property real y: view.hasCutOut ? view.cutOut.y : overlay.height / 2
        property real width: view.hasCutOut ? view.cutOut.width : 0
        property real height: view.hasCutOut ? view.cutOut.height : 0
        // The corners' radius, smaller while the hole is smaller than its corners.
        readonly property real radius: Math.min(10, width / 2, height / 2)
        Eased on x {}
        Eased on y {}
        Eased on width {}
        Eased on height {}
    }

    // Swallows every click, wheel turn and hover over the window while the tour runs.
    MouseArea {
        objectName: "tourDimming"
        anchors.fill: parent
        enabled: TourState.running
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    // The dimming: the whole overlay and the cut-out in one path, filled by the even-odd rule, so the
    // cut-out stays clear.
    Shape {
        anchors.fill: parent
        ShapePath {
            fillColor: Qt.rgba(0, 0, 0, 0.35)
            fillRule: ShapePath.OddEvenFill
            strokeWidth: -1
            startX: 0
            startY: 0
            PathLine { x: overlay.width; y: 0 }
            PathLine { x: overlay.width; y: overlay.height }
            PathLine { x: 0; y: overlay.height }
            PathLine { x: 0; y: 0 }
            // The cut-out as a rounded rectangle; without one it closes to nothing.
            PathMove { x: hole.x + hole.radius; y: hole.y }
            PathLine { x: hole.x + hole.width - hole.radius; y: hole.y }
            PathArc { x: hole.x + hole.width; y: hole.y + hole.radius; radiusX: hole.radius; radiusY: hole.radius }
            PathLine { x: hole.x + hole.width; y: hole.y + hole.height - hole.radius }
            PathArc {
                x: hole.x + hole.width - hole.radius; y: hole.y + hole.height
                radiusX: hole.radius; radiusY: hole.radius
            }
            PathLine { x: hole.x + hole.radius; y: hole.y + hole.height }
            PathArc { x: hole.x; y: hole.y + hole.height - hole.radius; radiusX: hole.radius; radiusY: hole.radius }
            PathLine { x: hole.x; y: hole.y + hole.radius }
            PathArc { x: hole.x + hole.radius; y: hole.y; radiusX: hole.radius; radiusY: hole.radius }
        }
    }

    Rectangle {
        id: ring
        objectName: "tourRing"
        visible: view.hasCutOut
        x: hole.x
        y: hole.y
        width: hole.width
        height: hole.height
        radius: 10
        color: "transparent"
        border.color: Theme.accent
        border.width: 2
    }

    Item {
        id: cardPlace
        // Beside the cut-out, as placed for a card of 320 × 190; the drawn card is as high as its text.
        x: view.cardCentre.x - card.width / 2
        y: view.cardCentre.y - card.height / 2
        width: card.width
        height: card.height
        Eased on x {}
        Eased on y {}

        // A soft shadow below the card.
        Repeater {
            model: 3
            Rectangle {
                required property int index
                x: -(index + 1) * 3
                y: 6 - (index + 1) * 2
                width: card.width + (index + 1) * 6
                height: card.height + (index + 1) * 5
                radius: 14 + (index + 1) * 3
                color: "black"
                opacity: 0.1 - index * 0.03
            }
        }

        Rectangle {
            id: card
            objectName: "tourCard"
            width: 320
            height: stack.implicitHeight + 32
            radius: 14
            color: Theme.card
            border.color: Theme.hairline
            Accessible.role: Accessible.Dialog
            Accessible.name: TourState.title

            FocusScope {
                id: keys
                anchors.fill: parent

                ColumnLayout {
                    id: stack
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10

                    Text {
                        objectName: "tourCounter"
                        text: TourState.counter
                        textFormat: Text.PlainText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.caption
                        color: Theme.secondaryText
                    }
                    Text {
                        objectName: "tourTitle"
                        Layout.fillWidth: true
                        text: TourState.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.titleFont
                        font.weight: Theme.titleWeight
                        font.pixelSize: 18
                        color: Theme.text
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        objectName: "tourText"
                        Layout.fillWidth: true
                        text: TourState.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.callout
                        color: Theme.text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Button {
                            id: skip
                            objectName: "tourSkip"
                            text: TourWords.skip
                            flat: true
                            padding: 2
                            Accessible.name: text
                            KeyNavigation.tab: back.visible ? back : next
                            KeyNavigation.backtab: next
                            contentItem: Text {
                                text: skip.text
                                textFormat: Text.PlainText
                                font.family: Theme.uiFont
                                font.pixelSize: Theme.caption
                                color: Theme.secondaryText
                            }
                            background: Item { FocusRing { shown: skip.visualFocus; gap: 1 } }
                            onClicked: TourState.skipTour()
                        }
                        Item { Layout.fillWidth: true }
                        DialogButton {
                            id: back
                            objectName: "tourBack"
                            visible: TourState.step >= 1
                            text: TourWords.back
                            KeyNavigation.tab: next
                            KeyNavigation.backtab: skip
                            onClicked: TourState.previousTourStep()
                        }
                        DialogButton {
                            id: next
                            objectName: "tourNext"
                            focus: true
                            prominent: true
                            text: TourState.lastStep ? TourWords.done : TourWords.next
                            KeyNavigation.tab: skip
                            KeyNavigation.backtab: back.visible ? back : skip
                            onClicked: TourState.nextTourStep()
                        }
                    }
                }
            }
        }
    }

    // Whether something the window opened during the tour (the command palette) has the keys.
    property bool keysElsewhere: false
    // The tour's keys while no sheet is up over it and nothing else took them: a sheet or the palette
    // opened during the tour keeps its own Escape and Return until it goes.
    readonly property bool takesKeys: TourState.running && Sheets.up.length === 0 && !keysElsewhere
    // Made while the tour runs already, it takes the keys at once: this runs for the first value too.
    onTakesKeysChanged: followKeys()
    function followKeys() {
        if (takesKeys) {
            if (!keys.activeFocus) {
                returnTo = Window.activeFocusItem
                keys.forceActiveFocus()
            }
        } else if (!TourState.running) {
            if (returnTo && returnTo.visible && keys.activeFocus) returnTo.forceActiveFocus()
            returnTo = null
        }
    }

    Shortcut {
        objectName: "tourEscape"
        sequence: "Escape"
        enabled: overlay.takesKeys
        onActivated: TourState.skipTour()
    }
    Shortcut {
        objectName: "tourReturn"
        sequences: ["Return", "Enter"]
        enabled: overlay.takesKeys
        onActivated: TourState.nextTourStep()
    }
}
