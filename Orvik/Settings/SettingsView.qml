pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The settings window: twelve panes behind a row of tabs, in one fixed-size window. Each pane reads and
// changes the one settings state; nothing here is stored. A pane exists only while its tab is chosen, so it
// starts from its own initial state each time it is shown.
ThemedWindow {
    id: settingsWindow
    objectName: "settingsWindow"
    title: SettingsWords.windowTitle
    width: 960
    height: 720
    minimumWidth: 960
    maximumWidth: 960
    minimumHeight: 720
    maximumHeight: 720

    // The panes in tab order; `pane` names a built pane's component, empty for one not built yet.
    readonly property var panes: [
        { title: SettingsWords.paneAppearance, pane: "appearance" },
        { title: SettingsWords.paneOrvikAI, pane: "assistant" },
        { title: SettingsWords.paneLibrary, pane: "library" },
        { title: SettingsWords.panePrivacy, pane: "privacy" },
        { title: SettingsWords.paneBrowser, pane: "browser" },
        { title: SettingsWords.paneRSS, pane: "rss" },
        { title: SettingsWords.paneNotes, pane: "notes" },
        { title: SettingsWords.paneMail, pane: "mail" },
        { title: SettingsWords.paneFriends, pane: "friends" },
        { title: SettingsWords.paneNetwork, pane: "network" },
        { title: SettingsWords.paneCalendar, pane: "calendar" },
        { title: SettingsWords.paneShortcuts, pane: "shortcuts" }
    ]

    header: TabBar {
        id: tabs
        objectName: "settingsTabs"
        Accessible.name: settingsWindow.title
        background: Rectangle {
            color: Theme.sidebar
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.hairline }
        }
        Repeater {
            model: settingsWindow.panes
            TabButton {
                id: tab
                required property var modelData
                required property int index
                objectName: "tab-" + modelData.title
                text: modelData.title
                // Equal shares of a wide window; in a narrow one (a scaled screen) each keeps its words
                // whole and the row scrolls to the chosen tab.
                width: Math.max(implicitWidth, settingsWindow.width / settingsWindow.panes.length)
                // Reached by Tab in a narrow window, a tab outside the row's sight scrolls into it, so that
                // its focus mark shows.
                onActiveFocusChanged: if (activeFocus) (tabs.contentItem as ListView)?.positionViewAtIndex(index, ListView.Contain)
                leftPadding: 10
                rightPadding: 10
                contentItem: Text {
                    text: tab.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    font.weight: tab.checked ? Font.DemiBold : Font.Normal
                    color: tab.checked ? Theme.text : Theme.secondaryText
                }
                background: Rectangle {
                    implicitHeight: 40
                    color: tab.checked ? Theme.background : "transparent"
                    border.color: tab.visualFocus ? Theme.accent : "transparent"
                    Rectangle {
                        visible: tab.checked
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 2
                        color: Theme.accent
                    }
                }
            }
        }
    }

    Loader {
        id: shownPane
        objectName: "shownPane"
        anchors.fill: parent
        readonly property var entry: settingsWindow.panes[tabs.currentIndex]
        // Made from the panes' files: this file's components are bound to it, which a Loader cannot make.
        source: entry.pane === "assistant" ? "OrvikAISettings.qml"
              : entry.pane === "privacy" ? "PrivacySettings.qml"
              : entry.pane === "appearance" ? "AppearanceSettings.qml"
              : entry.pane === "network" ? "NetworkSettings.qml"
              : entry.pane === "calendar" ? "CalendarSettings.qml"
              : entry.pane === "library" ? "LibrarySettings.qml"
              : entry.pane === "rss" ? "RSSSettings.qml"
              : entry.pane === "notes" ? "NotesSettings.qml"
              : entry.pane === "mail" ? "MailSettings.qml"
              : entry.pane === "friends" ? "FriendsSettings.qml"
              : entry.pane === "browser" ? "BrowserSettings.qml"
              : "ShortcutsSettings.qml"
    }

    // Escape and Ctrl+W close the window wherever the focus is in it. A sheet, menu or list open over it
    // takes Escape first, and the shortcut recorder takes every key while it records.
    Shortcut {
        objectName: "closeSettings"
        sequences: ["Escape", "Ctrl+W"]
        onActivated: settingsWindow.close()
    }

    // The window opens with the keyboard on its chosen tab, never on nothing; arrows and Tab go on from there.
    function focusTabIfNothingIs() {
        if (active && tabs.currentItem && (!activeFocusItem || activeFocusItem === contentItem))
            tabs.currentItem.forceActiveFocus(Qt.TabFocusReason)
    }
    onActiveChanged: Qt.callLater(focusTabIfNothingIs)

    // Chooses the pane whose key is `key` ("assistant", "library", …), as a button elsewhere asks, on its
    // first part where it has parts.
    function showPaneKey(key) {
        for (let i = 0; i < panes.length; ++i)
            if (panes[i].pane === key) tabs.currentIndex = i
        if (shownPane.item && shownPane.item.showFirstPart)
            shownPane.item.showFirstPart()
    }
    // Chooses the pane of the tab titled `title` (tests and pictures).
    function showPane(title) {
        for (let i = 0; i < panes.length; ++i)
            if (panes[i].title === title) tabs.currentIndex = i
    }
}
