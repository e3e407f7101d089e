pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Sidebar

// The sidebar: the wordmark and the hide (or pin) button, the places with the chat list and the Library
// tree unfolding under theirs, the Library job card, a hairline and the footer, over the theme's art.
// Docked and floating sidebars are separate instances, each with its own folds and focus.
Rectangle {
    id: column
    required property ContentView view
    property bool floating: false
    // The compact calendar, given by the window (the calendar is its own feature); shown below the list while
    // the calendar is placed on the left.
    property Component calendarPanel: null

    color: Theme.sidebar
    clip: true

    SidebarRows {
        id: sidebarRows
        objectName: column.floating ? "floatingSidebarRows" : "sidebarRows"
        model: SidebarState
    }
    SidebarStatus {
        id: sidebarStatus
        model: SidebarState
    }

    // The art sits at the bottom edge, but only in the room the places leave: where rows reach down into
    // its 260 points, its top is cut away rather than drawn under their text.
    Item {
        id: artFrame
        objectName: "themeArtFrame"
        readonly property real rowsBottom: places.y + Math.min(places.height, places.contentHeight - places.contentY)
        y: Math.max(rowsBottom, column.height - 260)
        width: parent.width
        height: Math.max(0, column.height - y)
        clip: true
        ThemeArt {
            objectName: "themeArt"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 260
        }
    }

    Item {
        id: header
        width: parent.width
        height: 38 + wordmark.height + 14
        OrvikWordmark {
            id: wordmark
            objectName: "wordmark"
            x: 16
            y: 38
            size: 26
        }
        ToolButton {
            id: hideButton
            objectName: column.floating ? "pinSidebar" : "hideSidebar"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: wordmark.verticalCenter
            width: 26
            height: 26
            padding: 0
            readonly property string accessibleShortcut: column.floating ? "" : "Meta+Ctrl+S"
            Accessible.name: column.floating ? SidebarWords.keepOpen : SidebarWords.hide
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: column.floating ? SidebarWords.keepOpen : SidebarWords.hideHelp
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    size: 16
                    name: column.floating ? "pin" : "sidebar.left"
                    color: Theme.secondaryText
                }
            }
            background: Rectangle {
                radius: 6
                color: "transparent"
                border.color: hideButton.visualFocus ? Theme.accent : "transparent"
                border.width: 1.5
            }
            onClicked: {
                if (column.floating) column.view.pinSidebar()
                else AppModel.preferences.showSidebar = false
            }
        }
    }

    ListView {
        id: places
        objectName: "places"
        TourAnchor.name: "places"
        anchors.top: header.bottom
        anchors.bottom: calendarFrame.top
        width: parent.width
        leftMargin: 8
        rightMargin: 8
        bottomMargin: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        model: sidebarRows
        reuseItems: false
        delegate: SidebarRowDelegate {
            rowWidth: places.width - 16
            rows: sidebarRows
        }
        ScrollBar.vertical: ScrollBar {}

        // The row the keys reach is scrolled into sight, however little of the list the calendar leaves.
        readonly property Item keyFocus: Window.activeFocusItem
        onKeyFocusChanged: {
            for (let item = keyFocus; item; item = item.parent) {
                if (item.parent !== places.contentItem) continue
                places.positionViewAtIndex(places.indexAt(item.x + 1, item.y + 1), ListView.Contain)
                return
            }
        }
    }
    // Revealing the Library brings its place row to the top, so the tree under it shows.
    Connections {
        target: sidebarRows
        function onRevealed(row) { Qt.callLater(() => places.positionViewAtIndex(row, ListView.Beginning)) }
    }

    // The calendar gives way in a short sidebar, scrolling in what it keeps, so the places never shrink
    // below a few rows.
    Flickable {
        id: calendarFrame
        objectName: column.floating ? "floatingSidebarCalendarFrame" : "sidebarCalendarFrame"
        anchors.bottom: card.top
        width: parent.width
        height: column.view?.sidebarCalendarHeight(card.y - header.height, calendarSlot.height) ?? 0
        contentWidth: width
        contentHeight: calendarSlot.height
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: calendarFrame.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        Loader {
            id: calendarSlot
            objectName: column.floating ? "floatingSidebarCalendar" : "sidebarCalendar"
            width: calendarFrame.width
            height: active && item ? (item as Item).implicitHeight : 0
            active: column.calendarPanel !== null && column.visible && AppModel.preferences.showCalendar
                    && AppModel.preferences.calendarSide === "left"
            sourceComponent: column.calendarPanel
        }
    }

    // The Library job card's place. The card is made when a Library save first runs or waits for review,
    // which most starts never see, and kept.
    Item {
        id: card
        anchors.bottom: hairline.top
        width: parent.width
        height: (cardMaker.made as Item)?.implicitHeight ?? 0
        MadeOnDemand {
            id: cardMaker
            host: card
            wanted: sidebarStatus.kbJob !== "idle"
            KBJobCard {
                objectName: "kbJobCard"
                width: card.width
                status: sidebarStatus
            }
        }
    }

    Rectangle {
        id: hairline
        anchors.bottom: footer.top
        width: parent.width
        height: 1
        color: Theme.hairline
    }

    SidebarFooter {
        id: footer
        objectName: "sidebarFooter"
        anchors.bottom: parent.bottom
        width: parent.width
        status: sidebarStatus
    }
}
