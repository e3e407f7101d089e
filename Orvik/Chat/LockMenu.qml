pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Chat

// The open chat's lock menu behind a key button: put a password lock on the chat, lock it again, remove
// the lock, or show the hidden chats. Locking again happens at once; the other items open a lock sheet.
ToolButton {
    id: key
    required property ChatHeaderView header

    objectName: "lockMenuButton"
    implicitWidth: 30
    implicitHeight: 28
    Accessible.name: ChatWords.chatLock
    ToolTip.visible: hovered && !menu.shown
    ToolTip.delay: 600
    ToolTip.text: header.lockHelp

    contentItem: Item { Icon { anchors.centerIn: parent; name: key.header.locked ? "key.fill" : "key"; size: 14; color: Theme.text } }
    background: Rectangle {
        radius: 8
        color: key.header.locked ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22) : Theme.card
        border.width: key.visualFocus ? 1.5 : 1
        border.color: key.header.locked || key.visualFocus
                      ? Theme.accent
                      : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.45)
    }
    onClicked: (menu.make() as Menu).popup(key, 0, key.height)

    // The offered items by their actions, read once each time they change.
    readonly property var itemsByAction: {
        const byAction = {}
        for (const entry of header.lockItems)
            byAction[entry.action] = entry
        return byAction
    }

    // The item of `action` among the menu's items, or null when it is not offered.
    function item(action) {
        return itemsByAction[action] || null
    }

    component LockItem: SymbolMenuItem {
        required property string kind
        readonly property var entry: key.item(kind)
        objectName: "lockItem_" + kind
        visible: entry !== null
        height: visible ? implicitHeight : 0
        text: entry ? entry.text : ""
        symbol: entry ? entry.symbol : ""
        enabled: entry ? entry.enabled : false
        onTriggered: key.header.runLockItem(kind)
    }

    // Made the first time it opens.
    MadeOnDemand {
        id: menu
        host: key
        FittedMenu {
            objectName: "lockMenu"
            LockItem { kind: "lockNow" }
            LockItem { kind: "removeLock" }
            LockItem { kind: "lock" }
            MenuSeparator {}
            LockItem { kind: "reveal" }
        }
    }
}
