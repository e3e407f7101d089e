pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Chat

// The sparkles button of the chat header and its menu of everything that acts on the whole chat.
ToolButton {
    id: button

    objectName: "actionsMenuButton"
    implicitWidth: 28
    Accessible.name: ChatWords.actions
    ToolTip.visible: hovered && !menu.shown
    ToolTip.delay: 600
    ToolTip.text: ChatWords.actionsHelp

    ChatActionsView {
        id: actions
        model: ChatScreenState
    }

    contentItem: Item { Icon { anchors.centerIn: parent; name: "sparkles"; size: 16; color: Theme.text } }
    background: Rectangle {
        radius: 6
        color: button.hovered ? Theme.selection : "transparent"
        border.color: button.visualFocus ? Theme.accent : "transparent"
    }
    onClicked: (menu.make() as Menu).popup(button, 0, button.height)

    // The items by their ids, read once each time they change: every entry of the menu looks its own up.
    readonly property var itemsByID: {
        const byID = {}
        for (const entry of actions.items)
            byID[entry.id] = entry
        return byID
    }

    // The item of `id`, or an empty one.
    function item(id) {
        return itemsByID[id] || ({})
    }

    component SectionTitle: MenuItem {
        enabled: false
        font.pixelSize: Theme.caption
        font.weight: Font.DemiBold
    }
    component ActionItem: SymbolMenuItem {
        required property string itemID
        readonly property var entry: button.item(itemID)
        objectName: "action_" + itemID
        text: entry.label || ""
        Accessible.name: entry.name || ""
        property string accessibleShortcut: entry.keys || ""
        symbol: entry.symbol || ""
        enabled: entry.enabled === true
        onTriggered: actions.run(itemID)
    }

    // Made the first time it opens.
    MadeOnDemand {
        id: menu
        host: button
        FittedMenu {
            objectName: "actionsMenu"
            SectionTitle { text: ChatWords.librarySection }
            ActionItem { itemID: "save" }
            ActionItem { itemID: "import" }
            FittedMenu {
                id: wikiMenu
                objectName: "wikiModeMenu"
                title: button.item("wikiMode").label || ""
                enabled: button.item("wikiMode").enabled === true
                Instantiator {
                    model: actions.wikiModes
                    delegate: PlainMenuItem {
                        required property wikiModeChoice modelData
                        required property int index
                        objectName: "wikiModeItem"
                        text: (modelData.checked ? "\u2713 " : "") + modelData.label
                        onTriggered: actions.chooseWikiMode(index)
                    }
                    onObjectAdded: (index, object) => wikiMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => wikiMenu.removeItem(object)
                }
            }
            SectionTitle { text: ChatWords.askSection }
            ActionItem { itemID: "summarize" }
            ActionItem { itemID: "keyPoints" }
            ActionItem { itemID: "shorter" }
            ActionItem { itemID: "simpler" }
            ActionItem { itemID: "followUps" }
            SectionTitle { text: ChatWords.createSection }
            ActionItem { itemID: "createFile" }
            ActionItem { itemID: "exportFile" }
            ActionItem { itemID: "email" }
            SectionTitle { text: ChatWords.tasksSection }
            ActionItem { itemID: "todos" }
            ActionItem { itemID: "newTodo" }
            ActionItem { itemID: "agent" }
            SectionTitle { text: ChatWords.thisChatSection }
            ActionItem { itemID: "rename" }
            ActionItem { itemID: "copy" }
            MenuSeparator {}
            ActionItem { itemID: "palette" }
        }
    }
}
