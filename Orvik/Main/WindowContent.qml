import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Chat
import Orvik.SidePanel
import Orvik.Calendar
import Orvik.Sidebar
import Orvik.Main
import Orvik.Help
import Orvik.Palette
import Orvik.Tour

// The main window's content: the row of columns, the peek of a hidden column, the palette over its dimmer
// and the button that leaves focus mode, with the sheets and confirmations above, then the guided tour.
Item {
    id: root
    required property ContentView view
    required property ApplicationWindow window

    readonly property columnWidths drawn: view.fittedColumns(width,
                                                             view.sidebarHidden ? -1 : AppModel.preferences.sidebarWidth,
                                                             view.panelHidden ? -1 : AppModel.preferences.panelWidth)

    Component {
        id: compactCalendar
        CalendarPanel { compact: true }
    }

    Row {
        id: columns
        objectName: "columns"
        anchors.fill: parent

        SidebarColumn {
            objectName: "sidebar"
            visible: !root.view.sidebarHidden
            width: root.drawn.sidebar
            height: parent.height
            view: root.view
            // Beside the full calendar the small one would only repeat it.
            calendarPanel: root.view?.page === "calendar" ? null : compactCalendar
        }
        ResizeHandle {
            objectName: "sidebarHandle"
            visible: !root.view.sidebarHidden
            height: parent.height
            view: root.view
            column: "sidebar"
        }
        Item {
            id: page
            objectName: "page"
            // Below the resize handles, whose grip reaches over the page's edges.
            z: -1
            width: columns.width - (root.view?.sidebarHidden ? 0 : root.drawn.sidebar + 1)
                   - (root.view?.panelHidden ? 0 : root.drawn.panel + 1)
            height: parent.height

            // The chat page is made afresh each time the chats place shows, so its draft lives as long
            // as the page.
            Loader {
                id: chatPage
                anchors.fill: parent
                active: root.view?.page === "chats"
                sourceComponent: ChatView {}
                // The window's state reaches the page once it is made.
                Binding { target: chatPage.item; property: "view"; value: root.view }
            }
            // The other places' pages are named by file, so that none is compiled before its first showing.
            // A sealed chat's page is made afresh for each showing, so that it starts in password mode.
            Loader {
                anchors.fill: parent
                active: root.view?.page === "lockedChat"
                source: "../Privacy/LockedChatPage.qml"
            }
            Loader {
                anchors.fill: parent
                active: root.view?.page === "wiki"
                source: "../Library/Reader.qml"
            }
            // The notes page keeps its search and edited text while it shows.
            Loader {
                anchors.fill: parent
                active: root.view?.page === "notes"
                source: "../Notes/NotesPage.qml"
            }
            Loader {
                anchors.fill: parent
                active: root.view?.page === "calendar"
                source: "../Calendar/CalendarPage.qml"
            }
            // The mail page starts afresh each time, with no reply typed and no draft open.
            Loader {
                anchors.fill: parent
                active: root.view?.page === "mail"
                source: "../Mail/MailPage.qml"
            }
            Loader {
                anchors.fill: parent
                active: root.view?.page === "rss"
                source: "../Feeds/FeedReaderPage.qml"
            }
            // The friends page's filter, topic and draft start afresh with each showing.
            Loader {
                anchors.fill: parent
                active: root.view?.page === "friends"
                source: "../Friends/FriendsPage.qml"
            }
            // The browser page is made on its first showing and kept after, so its page, history and
            // loading go on while other places show.
            Loader {
                id: browserPage
                property bool made: false
                anchors.fill: parent
                visible: root.view?.page === "browser"
                active: made
                // Latched as the page first shows, not as it loads: a binding of `active` on what the
                // loading itself changes would loop.
                onVisibleChanged: if (visible) made = true
                Component.onCompleted: if (visible) made = true
                source: "../Browser/BrowserPage.qml"
                Binding { target: browserPage.item; property: "focusToken"; value: AppModel.browserFocusToken }
            }
        }
        ResizeHandle {
            objectName: "panelHandle"
            visible: !root.view.panelHidden
            height: parent.height
            view: root.view
            column: "panel"
        }
        SidePanelColumn {
            objectName: "sidePanel"
            visible: !root.view.panelHidden
            width: root.drawn.panel
            height: parent.height
            view: root.view
            todoPanel: Component { TodoPanel {} }
            calendarPanel: Component { CalendarPanel {} }
        }
    }

    EdgeReveal {
        anchors.fill: parent
        view: root.view
        compactCalendar: compactCalendar
        todoPanel: Component { TodoPanel {} }
        calendarPanel: Component { CalendarPanel {} }
    }

    // The command palette over its dimmer, made after the first frame, from its file: nothing of it is
    // compiled before.
    Loader {
        anchors.fill: parent
        active: root.view?.firstFrameDrawn ?? false
        asynchronous: true
        source: "PaletteLayer.qml"
    }

    Button {
        id: leaveFocusMode
        objectName: "leaveFocusMode"
        visible: AppModel.focusMode
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 18
        anchors.bottomMargin: 22
        text: MainWords.leaveFocusModeHelp
        // The button shows its keys; a screen reader hears them apart from its name.
        readonly property string accessibleShortcut: "Shift+Ctrl+F"
        Accessible.name: MainWords.leaveFocusModeName
        font.pixelSize: Theme.caption
        font.family: Theme.uiFont
        padding: 6
        contentItem: Text {
            text: leaveFocusMode.text
            textFormat: Text.PlainText
            font: leaveFocusMode.font
            color: Theme.text
        }
        background: Rectangle {
            radius: 6
            color: leaveFocusMode.down ? Theme.selection : Theme.card
            border.color: leaveFocusMode.visualFocus ? Theme.accent : Theme.edge
            border.width: leaveFocusMode.visualFocus ? 1.5 : 1
        }
        onClicked: AppModel.focusMode = false
    }

    SheetHost {
        anchors.fill: parent
        view: root.view
        window: root.window
    }

    // The guided tour's overlay, made when a tour first runs (on a first run, a moment after the window
    // shows), never before the window's first frame, and kept; from its file: nothing of it is compiled
    // before. Made after what the first frame gave the keys, it takes them.
    Loader {
        id: tourLayer
        anchors.fill: parent
        readonly property bool wanted: TourState.running && (root.view?.firstFrameDrawn ?? false)
        onWantedChanged: make()
        Component.onCompleted: make()
        function make() {
            if (wanted && !item)
                setSource(Qt.resolvedUrl("../Tour/TourOverlay.qml"), { keysElsewhere: Qt.binding(() => PaletteState.shown) })
        }
    }

    IntroOverlay {
        anchors.fill: parent
        view: root.view
    }
}
