pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Main

ThemedWindow {
    id: mainWindow
    objectName: "mainWindow"
    title: MainWords.windowTitle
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
        enabled: content.enabledCommands.has(command)
        onTriggered: content.run(command)
    }
    component CommandKey: Shortcut {
        required property Command action
        objectName: action.command + "Key"
        sequence: action.keys
        enabled: action.enabled
        onActivated: action.trigger()
        onActivatedAmbiguously: mainWindow.shiftedKey()
    }

    // On X11 one press of Shift+Ctrl+/ stands for both Shift+Ctrl+? and Ctrl+/, so the help key and the
    // shortcuts key both match it and neither fires by itself. With Shift held the help is meant.
    function shiftedKey() { (content.shiftHeld() ? help : shortcuts).trigger() }

    Command { id: newConversation; command: "newConversation"; text: MainWords.newConversation; keys: "Ctrl+N" }
    Command { id: newIncognito; command: "newIncognitoConversation"; text: MainWords.newIncognitoConversation; keys: "Shift+Ctrl+N" }
    Command { id: showHiddenChats; command: "showHiddenChats"; text: MainWords.showHiddenChats; keys: "Shift+Ctrl+H" }
    Command { id: save; command: "save"; text: MainWords.save; keys: "Ctrl+S" }
    Command { id: addTodo; command: "addTodo"; text: MainWords.addTodo; keys: "Alt+Ctrl+T" }
    Command { id: settings; command: "settings"; text: MainWords.preferences; keys: "Ctrl+," }
    Command { id: commandPalette; command: "commandPalette"; text: MainWords.commandPalette }
    Command {
        id: focusMode; command: "focusMode"; keys: "Shift+Ctrl+F"
        text: AppModel.focusMode ? MainWords.leaveFocusMode : MainWords.focusMode
    }
    Command {
        id: sidePanel; command: "sidePanel"; keys: "Alt+Ctrl+0"
        text: content.panelShown ? MainWords.hideSidePanel : MainWords.showSidePanel
    }
    Command {
        id: sidebar; command: "sidebar"; keys: "Meta+Ctrl+S"
        text: content.sidebarShown ? MainWords.hideSidebar : MainWords.showSidebar
    }
    Command { id: search; command: "search"; text: MainWords.search; keys: "Ctrl+K" }
    Command { id: browser; command: "browser"; text: MainWords.browser; keys: "Ctrl+B" }
    Command { id: friends; command: "friends"; text: MainWords.friends; keys: "Ctrl+U" }
    Command { id: orvikAI; command: "orvikAI"; text: MainWords.orvikAI; keys: "Ctrl+L" }
    Command { id: library; command: "library"; text: MainWords.library; keys: "Ctrl+I" }
    Command { id: rss; command: "rss"; text: MainWords.rss; keys: "Shift+Ctrl+R" }
    Command { id: calendar; command: "calendar"; text: MainWords.calendarFullSize; keys: "Ctrl+Y" }
    Command { id: notes; command: "notes"; text: MainWords.notes; keys: "Ctrl+J" }
    Command { id: mail; command: "mail"; text: MainWords.mail; keys: "Shift+Ctrl+M" }
    Command { id: help; command: "help"; text: MainWords.help; keys: "Shift+Ctrl+/" }
    Command { id: tour; command: "tour"; text: MainWords.tour }
    Command { id: shortcuts; command: "shortcuts"; text: MainWords.shortcuts; keys: "Ctrl+/" }
    Command { id: checklist; command: "checklist"; text: MainWords.checklist }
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
    Shortcut {
        objectName: "helpCharacterKey"
        sequences: ["Ctrl+?", "Shift+Ctrl+?"]
        onActivated: help.trigger()
        onActivatedAmbiguously: mainWindow.shiftedKey()
    }

    Action { id: quit; objectName: "quitCommand"; text: MainWords.quit; shortcut: StandardKey.Quit; onTriggered: Qt.quit() }

    // Standard editing on whatever text has the focus.
    function editFocused(operation) {
        const item = mainWindow.activeFocusItem
        if (item && typeof item[operation] === "function") item[operation]()
    }

    // A menu item that shows its command's key at its right edge.
    component KeyedItem: MenuItem {
        id: keyed
        // The command it runs, whose keys it shows; Quit is a plain action with the platform's keys.
        property Command command
        action: command
        indicator: null  // never checkable: no check box to make (see SymbolMenuItem)
        readonly property string accessibleShortcut: keyed.command ? keyed.command.keys : ""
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
                textFormat: Text.PlainText
                font: keyed.font
                color: keyed.enabled ? Theme.text : Theme.secondaryText
            }
            Text {
                id: keys
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: keyed.accessibleShortcut
                textFormat: Text.PlainText
                font: keyed.font
                color: Theme.secondaryText
            }
        }
    }

    // The menu bar shows the menus' titles alone in the window's first frame; the menus, with their items,
    // are made just after it (or when a title is pressed before then) and each is given to its title. Their
    // keys work from the start all the same: each command has a shortcut of its own (CommandKey), and Quit's
    // is its action's.
    component MenuTitle: MenuBarItem {
        id: title
        // A menu's title carries its Alt key as "&"; a screen reader reads the name without it.
        Accessible.name: title.text.replace("&", "")
        onTriggered: {
            if (title.menu) return
            mainWindow.makeMenus()
            title.menu.open()
        }
    }
    menuBar: MenuBar {
        id: bar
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

        MenuTitle { id: fileTitle; text: MainWords.fileMenu }
        MenuTitle { id: editTitle; text: MainWords.editMenu }
        MenuTitle { id: viewTitle; text: MainWords.viewMenu }
        MenuTitle { id: goTitle; text: MainWords.goMenu }
        MenuTitle { id: helpTitle; text: MainWords.helpMenu }
    }

    function makeMenus() {
        for (const menu of [fileMenu, editMenu, viewMenu, goMenu, helpMenu]) menu.make()
    }
    // Gives `menu` to its title. The bar follows the closing only of a menu its title had as it was added, so
    // the title is added again.
    function giveMenu(title: MenuBarItem, menu: Menu) {
        title.menu = menu
        for (let i = 0; i < bar.count; ++i) {
            if (bar.itemAt(i) !== title) continue
            bar.takeItem(i)
            bar.insertItem(i, title)
            return
        }
    }
    component BarMenu: MadeOnDemand {
        id: barMenu
        required property MenuBarItem titleItem
        host: bar
        wanted: content.firstFrameDrawn
        onMadeChanged: mainWindow.giveMenu(barMenu.titleItem, barMenu.made as Menu)
    }

    BarMenu {
        id: fileMenu
        titleItem: fileTitle
        FittedMenu {
            objectName: "fileMenu"
            title: MainWords.fileMenu
            KeyedItem { command: newConversation }
            KeyedItem { command: newIncognito }
            KeyedItem { command: showHiddenChats }
            MenuSeparator {}
            KeyedItem { command: save }
            MenuSeparator {}
            KeyedItem { action: quit }
        }
    }
    BarMenu {
        id: editMenu
        titleItem: editTitle
        // Its items, never checkable either, make no check box.
        FittedMenu {
            title: MainWords.editMenu
            MenuItem { indicator: null; text: MainWords.cut; onTriggered: mainWindow.editFocused("cut") }
            MenuItem { indicator: null; text: MainWords.copy; onTriggered: mainWindow.editFocused("copy") }
            MenuItem { indicator: null; text: MainWords.paste; onTriggered: mainWindow.editFocused("paste") }
            MenuItem { indicator: null; text: MainWords.selectAll; onTriggered: mainWindow.editFocused("selectAll") }
            MenuSeparator {}
            KeyedItem { command: addTodo }
            MenuSeparator {}
            KeyedItem { command: settings }
        }
    }
    BarMenu {
        id: viewMenu
        titleItem: viewTitle
        FittedMenu {
            title: MainWords.viewMenu
            KeyedItem { command: commandPalette }
            KeyedItem { command: focusMode }
            KeyedItem { command: sidePanel }
            KeyedItem { command: sidebar }
        }
    }
    BarMenu {
        id: goMenu
        titleItem: goTitle
        FittedMenu {
            title: MainWords.goMenu
            KeyedItem { command: search }
            KeyedItem { command: browser }
            KeyedItem { command: friends }
            KeyedItem { command: orvikAI }
            KeyedItem { command: library }
            KeyedItem { command: rss }
            KeyedItem { command: calendar }
            KeyedItem { command: notes }
            KeyedItem { command: mail }
        }
    }
    BarMenu {
        id: helpMenu
        titleItem: helpTitle
        FittedMenu {
            title: MainWords.helpMenu
            KeyedItem { command: help }
            KeyedItem { command: tour }
            KeyedItem { command: shortcuts }
            KeyedItem { command: checklist }
        }
    }

    WindowContent {
        id: layout
        objectName: "windowContent"
        anchors.fill: parent
        view: content
        window: mainWindow
    }

    // The launch intro waits for the desktop's word on reduced motion, which comes within moments.
    Connections {
        target: SystemMotion
        function onAnsweredChanged() { content.offerIntro(SystemMotion.reduced) }
    }
    Component.onCompleted: {
        content.windowShown()
        if (SystemMotion.answered) content.offerIntro(SystemMotion.reduced)
    }
}
