import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Main

ThemedWindow {
    id: mainWindow
    objectName: "mainWindow"
    title: "Orvik"
    width: 1100
    height: 720
    minimumWidth: 900
    minimumHeight: 580
    visible: true

    ContentView {
        id: content
        objectName: "contentState"
        model: AppModel
    }

    // The menu commands. Each key is a window shortcut of its own, so it works whether or not its menu is
    // open, and while the menu bar is hidden.
    component Command: Action {
        required property string command
        property string keys
        objectName: command + "Command"
        enabled: content.enabledCommands[command] === true
        onTriggered: content.run(command)
    }
    component CommandKey: Shortcut {
        required property Command action
        sequence: action.keys
        enabled: action.enabled
        onActivated: action.trigger()
    }

    Command { id: newConversation; command: "newConversation"; text: "New Conversation"; keys: "Ctrl+N" }
    Command { id: newIncognito; command: "newIncognitoConversation"; text: "New Incognito Conversation"; keys: "Shift+Ctrl+N" }
    Command { id: showHiddenChats; command: "showHiddenChats"; text: "Show Hidden Chats…"; keys: "Shift+Ctrl+H" }
    Command { id: save; command: "save"; text: "Save"; keys: "Ctrl+S" }
    Command { id: addTodo; command: "addTodo"; text: "Add a To-do…"; keys: "Alt+Ctrl+T" }
    Command { id: settings; command: "settings"; text: "Preferences…"; keys: "Ctrl+," }
    Command { id: commandPalette; command: "commandPalette"; text: "Command Palette" }
    Command {
        id: focusMode; command: "focusMode"; keys: "Shift+Ctrl+F"
        text: AppModel.focusMode ? "Leave Focus Mode" : "Focus Mode"
    }
    Command {
        id: sidePanel; command: "sidePanel"; keys: "Alt+Ctrl+0"
        text: AppModel.preferences.showContextPanel ? "Hide Side Panel" : "Show Side Panel"
    }
    Command {
        id: sidebar; command: "sidebar"; keys: "Meta+Ctrl+S"
        text: AppModel.preferences.showSidebar ? "Hide Sidebar" : "Show Sidebar"
    }
    Command { id: search; command: "search"; text: "Search"; keys: "Ctrl+K" }
    Command { id: browser; command: "browser"; text: "Browser"; keys: "Ctrl+B" }
    Command { id: friends; command: "friends"; text: "Friends"; keys: "Ctrl+U" }
    Command { id: orvikAI; command: "orvikAI"; text: "Orvik AI"; keys: "Ctrl+L" }
    Command { id: library; command: "library"; text: "Library"; keys: "Ctrl+I" }
    Command { id: rss; command: "rss"; text: "RSS Reader"; keys: "Shift+Ctrl+R" }
    Command { id: calendar; command: "calendar"; text: "Calendar, Full Size"; keys: "Ctrl+Y" }
    Command { id: notes; command: "notes"; text: "Notes"; keys: "Ctrl+J" }
    Command { id: mail; command: "mail"; text: "Mail"; keys: "Shift+Ctrl+M" }
    Command { id: help; command: "help"; text: "Orvik Help"; keys: "Shift+Ctrl+/" }
    Command { id: tour; command: "tour"; text: "Take the Tour" }
    Command { id: shortcuts; command: "shortcuts"; text: "Keyboard Shortcuts"; keys: "Ctrl+/" }
    Command { id: checklist; command: "checklist"; text: "Setup Checklist" }
    CommandKey { action: newConversation }
    CommandKey { action: newIncognito }
    CommandKey { action: showHiddenChats }
    CommandKey { action: save }
    CommandKey { action: addTodo }
    CommandKey { action: settings }
    CommandKey { action: focusMode }
    CommandKey { action: sidePanel }
    CommandKey { action: sidebar }
    CommandKey { action: search }
    CommandKey { action: browser }
    CommandKey { action: friends }
    CommandKey { action: orvikAI }
    CommandKey { action: library }
    CommandKey { action: rss }
    CommandKey { action: calendar }
    CommandKey { action: notes }
    CommandKey { action: mail }
    CommandKey { action: help }
    CommandKey { action: shortcuts }
    // Shift+/ types "?" on most layouts, so the help key also answers to the character it makes.
    Shortcut { sequences: ["Ctrl+?", "Shift+Ctrl+?"]; onActivated: help.trigger() }

    Action { id: quit; objectName: "quitCommand"; text: "Quit"; shortcut: StandardKey.Quit; onTriggered: Qt.quit() }

    // Standard editing on whatever text has the focus.
    function editFocused(operation) {
        const item = mainWindow.activeFocusItem
        if (item && typeof item[operation] === "function") item[operation]()
    }

    // A menu item that shows its command's key at its right edge.
    component KeyedItem: MenuItem {
        id: keyed
        contentItem: Item {
            implicitWidth: label.implicitWidth + keys.implicitWidth + 32
            implicitHeight: label.implicitHeight
            Text {
                id: label
                anchors.left: parent.left
                anchors.right: keys.left
                anchors.rightMargin: 32
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: keyed.text
                font: keyed.font
                color: keyed.enabled ? Theme.text : Theme.secondaryText
            }
            Text {
                id: keys
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: keyed.action && keyed.action.keys ? keyed.action.keys : ""
                font: keyed.font
                color: Theme.secondaryText
            }
        }
    }

    menuBar: MenuBar {
        objectName: "menuBar"
        visible: !AppModel.focusMode
        palette.window: Theme.sidebar
        palette.windowText: Theme.text
        palette.base: Theme.card
        palette.text: Theme.text
        palette.highlight: Theme.selection
        palette.highlightedText: Theme.text
        palette.button: Theme.sidebar
        palette.buttonText: Theme.text
        palette.mid: Theme.hairline
        palette.dark: Theme.hairline
        palette.light: Theme.card

        FittedMenu {
            objectName: "fileMenu"
            title: "&File"
            KeyedItem { action: newConversation }
            KeyedItem { action: newIncognito }
            KeyedItem { action: showHiddenChats }
            MenuSeparator {}
            KeyedItem { action: save }
            MenuSeparator {}
            KeyedItem { action: quit }
        }
        FittedMenu {
            title: "&Edit"
            MenuItem { text: "Cut"; onTriggered: mainWindow.editFocused("cut") }
            MenuItem { text: "Copy"; onTriggered: mainWindow.editFocused("copy") }
            MenuItem { text: "Paste"; onTriggered: mainWindow.editFocused("paste") }
            MenuItem { text: "Select All"; onTriggered: mainWindow.editFocused("selectAll") }
            MenuSeparator {}
            KeyedItem { action: addTodo }
            MenuSeparator {}
            KeyedItem { action: settings }
        }
        FittedMenu {
            title: "&View"
            KeyedItem { action: commandPalette }
            KeyedItem { action: focusMode }
            KeyedItem { action: sidePanel }
            KeyedItem { action: sidebar }
        }
        FittedMenu {
            title: "&Go"
            KeyedItem { action: search }
            KeyedItem { action: browser }
            KeyedItem { action: friends }
            KeyedItem { action: orvikAI }
            KeyedItem { action: library }
            KeyedItem { action: rss }
            KeyedItem { action: calendar }
            KeyedItem { action: notes }
            KeyedItem { action: mail }
        }
        FittedMenu {
            title: "&Help"
            KeyedItem { action: help }
            KeyedItem { action: tour }
            KeyedItem { action: shortcuts }
            KeyedItem { action: checklist }
        }
    }

    WindowContent {
        id: layout
        objectName: "windowContent"
        anchors.fill: parent
        view: content
        window: mainWindow
    }

    Component.onCompleted: content.windowShown()
}
