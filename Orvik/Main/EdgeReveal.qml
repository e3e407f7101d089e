pragma ComponentBehavior: Bound

import QtQuick
import Orvik
import Orvik.SidePanel
import Orvik.Sidebar
import Orvik.Main

// While a side column is hidden, a 12-point strip at its window edge slides the column in over the page as
// a floating column; it slides away when the pointer leaves it.
Item {
    id: reveal
    required property ContentView view
    // The columns' calendar and to-do panels, given by the window as it gives its docked columns theirs.
    required property Component compactCalendar
    required property Component todoPanel
    required property Component calendarPanel

    readonly property bool peekingSidebar: view?.peek === "leading" && (view?.sidebarHidden ?? false)
    readonly property bool peekingPanel: view?.peek === "trailing" && (view?.panelHidden ?? false)

    component Strip: Item {
        id: strip
        required property bool leading
        width: 12
        y: 40
        height: parent.height - 40  // the strips are the reveal's own children
        signal entered()

        Rectangle {
            width: 3
            height: 44
            radius: 1.5
            x: strip.leading ? 2 : strip.width - 2 - width
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.35)
        }
        HoverHandler {
            onHoveredChanged: if (hovered) strip.entered()
        }
    }

    Strip {
        objectName: "leftStrip"
        visible: reveal.view?.sidebarHidden ?? false
        leading: true
        x: 0
        onEntered: reveal.view.peek = "leading"
    }
    Strip {
        objectName: "rightStrip"
        visible: reveal.view?.panelHidden ?? false
        leading: false
        x: reveal.width - width
        onEntered: reveal.view.peek = "trailing"
    }


    // A soft shadow of black at 30% along the floating column's open edge.
    component Shadow: Rectangle {
        id: shadow
        required property bool towardsRight
        width: 18
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, shadow.towardsRight ? 0.3 : 0) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, shadow.towardsRight ? 0 : 0.3) }
        }
    }

    // A floating column is never seen before the pointer reaches its edge, which only a hidden column has:
    // each is made once its column is hidden, and not before the window's first frame. Only the copy of a
    // column that shows takes the keys its commands send, so these never hold the keys hidden.
    MadeOnDemand {
        host: reveal
        wanted: (reveal.view?.firstFrameDrawn ?? false) && (reveal.view?.sidebarHidden ?? false)
        SidebarColumn {
            objectName: "floatingSidebar"
            view: reveal.view
            floating: true
            calendarPanel: reveal.view.page === "calendar" ? null : reveal.compactCalendar
            width: 252
            height: reveal.height
            // How far the column is in, 0 to 1. Only a reveal moves it: the window's size never slides it.
            property real shown: reveal.peekingSidebar ? 1 : 0
            Behavior on shown { NumberAnimation { duration: 150; easing.type: reveal.peekingSidebar ? Easing.OutQuad : Easing.InQuad } }
            x: -(width + 18) * (1 - shown)
            visible: shown > 0
            Shadow { towardsRight: true; x: parent.width; height: parent.height }
            HoverHandler {
                onHoveredChanged: if (!hovered && reveal.view.peek === "leading") reveal.view.peek = ""
            }
        }
    }

    MadeOnDemand {
        host: reveal
        wanted: (reveal.view?.firstFrameDrawn ?? false) && (reveal.view?.panelHidden ?? false)
        SidePanelColumn {
            objectName: "floatingPanel"
            view: reveal.view
            floating: true
            todoPanel: reveal.todoPanel
            calendarPanel: reveal.calendarPanel
            width: 316
            height: reveal.height
            property real shown: reveal.peekingPanel ? 1 : 0
            Behavior on shown { NumberAnimation { duration: 150; easing.type: reveal.peekingPanel ? Easing.OutQuad : Easing.InQuad } }
            x: reveal.width - width + (width + 18) * (1 - shown)
            visible: shown > 0
            // Only the revealed panel takes the pointer: sliding in or out it must not catch presses.
            enabled: reveal.peekingPanel
            Shadow { towardsRight: false; x: -width; height: parent.height }
            HoverHandler {
                onHoveredChanged: if (!hovered && reveal.view.peek === "trailing") reveal.view.peek = ""
            }
        }
    }
}
