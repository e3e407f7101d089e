import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.SidePanel

// The side panel beside the page: the strip of tabs in the user's order with the hide (docked) or pin
// (floating) button, a rule, and the selected tab's content in a scroll view; the small calendar sits at
// its foot when it is placed on the right.
Rectangle {
    id: column
    required property ContentView view
    property bool floating: false
    // The To-do tab's content, given by the window (the to-do list is its own feature); a blank space without one.
    property Component todoPanel: null
    // The calendar panel, given by the window likewise; shown at the foot while the calendar is placed on the right.
    property Component calendarPanel: null

    color: Theme.panel
    clip: true

    // The place of one tab's content in the scrolled page.
    component TabContent: Loader {
        x: 18
        y: 18
        width: parent.width - 36
    }

    SidePanelView {
        id: panelView
        objectName: "sidePanelView"
        model: SidePanelState
        shown: column.visible && column.enabled
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TourAnchor.name: "panel"

        PanelTabStrip {
            panel: panelView
            view: column.view
            floating: column.floating
            Layout.fillWidth: true
            Layout.topMargin: 38
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.bottomMargin: 0
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.preferredHeight: 1
            color: Theme.hairline
        }

        ScrollView {
            id: scroll
            objectName: column.floating ? "" : "panelScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            Item {
                id: page
                objectName: column.floating ? "" : "panelContent"
                width: scroll.availableWidth
                // One loader per tab, active while its tab is shown.
                readonly property Loader shown: panelView.currentTab === "To-do" ? todoContent
                                               : panelView.currentTab === "Citations" ? citationsContent : contextContent
                implicitHeight: shown.implicitHeight + 36

                // The Context and Citations tabs are given this column's panel as they are made.
                TabContent {
                    id: contextContent
                    active: page.shown === contextContent
                    Component.onCompleted: setSource("ContextTabContent.qml", {panel: panelView})
                }
                TabContent {
                    id: citationsContent
                    active: page.shown === citationsContent
                    Component.onCompleted: setSource("CitationsTabContent.qml", {panel: panelView})
                }
                TabContent {
                    id: todoContent
                    active: page.shown === todoContent
                    sourceComponent: column.todoPanel ?? todoTab
                }
            }
        }

        // The calendar's place when it sits on the right.
        Loader {
            objectName: column.floating ? "" : "panelCalendar"
            Layout.fillWidth: true
            Layout.preferredHeight: item ? (item as Item).implicitHeight : 0
            active: panelView.showsCalendar && column.calendarPanel !== null && column.visible
            visible: active
            sourceComponent: column.calendarPanel
        }
    }

    Component {
        id: todoTab
        Item { implicitHeight: 1 }
    }
}
