import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Sidebar

// One row of the sidebar's list, drawn by its kind: a place, a row of the chat list under "Orvik AI" or a
// row of the Library tree under "Library".
Item {
    id: row
    required property SidebarRows rows
    required property int index
    required property string kind
    required property string rowKey
    required property string target
    required property string section
    required property string title
    required property string icon
    required property string hint
    required property string detail
    required property string help
    required property int depth
    required property int count
    required property bool active
    required property bool expandable
    required property bool open
    required property bool keyMarker
    required property bool privateMarker
    required property bool incognitoMarker

    // Places stand 2 points apart, the entries of a section 1 point; a section is indented under its place.
    readonly property real gap: kind === "place" ? (index > 0 ? 2 : 0) : 1
    readonly property real indent: kind === "place" ? 0
                                   : (kind === "chat" || kind === "lockedChat" || kind === "hiddenBanner"
                                      || kind === "noChats") ? 16 : 10

    implicitHeight: gap + (loader.item ? loader.item.implicitHeight : 0)

    Loader {
        id: loader
        x: row.indent
        y: row.gap
        width: row.width - row.indent
        focus: row.kind === "place"
        sourceComponent: {
            switch (row.kind) {
            case "place": return placeRow
            case "chat": return chatRow
            case "lockedChat": return lockedRow
            case "hiddenBanner": return banner
            case "noChats": return noChats
            case "addSection": return addSection
            case "sectionHeader": return sectionHeader
            case "filesNotShown": return filesNotShown
            case "folder": return folderRow
            case "page": return pageRow
            case "noPages": return noPages
            default: return null
            }
        }
    }

    component Caption: Text {
        color: Theme.secondaryText
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        textFormat: Text.PlainText
    }

    Component {
        id: placeRow
        NavRow {
            rows: row.rows
            tab: row.target
            title: row.title
            icon: row.icon
            hint: row.hint
            active: row.active
            expandable: row.expandable
            expanded: row.open
        }
    }

    // A chat or locked chat: a row on the selection colour when selected; a click shows it, the context
    // menu offers deleting it.
    component ChatButton: Item {
        id: chat
        default property alias content: inner.data
        objectName: "chat-" + row.target
        implicitHeight: inner.childrenRect.height + 12
        Accessible.role: Accessible.Button
        Accessible.name: row.title
        Accessible.selected: row.active
        Rectangle {
            anchors.fill: parent
            radius: 7
            color: row.active ? Theme.selection : "transparent"
        }
        Item {
            id: inner
            x: 8
            y: 6
            width: parent.width - 16
            height: childrenRect.height
        }
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: row.rows.openChat(row.target)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: chatMenu.popup()
        }
        Menu {
            id: chatMenu
            MenuItem {
                objectName: "deleteChat"
                text: "Delete…"
                palette.windowText: Theme.warning
                onTriggered: row.rows.requestDelete(row.target)
            }
        }
    }

    Component {
        id: chatRow
        ChatButton {
            Row {
                spacing: 6
                width: parent.width
                Icon {
                    visible: row.keyMarker
                    name: "key.fill"
                    size: 10
                    anchors.verticalCenter: parent.verticalCenter
                }
                Icon {
                    visible: row.privateMarker
                    objectName: "privateMarker"
                    name: "sunglasses"
                    size: 13
                    anchors.verticalCenter: parent.verticalCenter
                }
                GhostIcon {
                    visible: row.incognitoMarker
                    objectName: "incognitoMarker"
                    width: 10
                    height: 12
                    lineWidth: 1.5
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: row.title
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                    elide: Text.ElideRight
                    width: parent.width - x
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    Component {
        id: lockedRow
        ChatButton {
            Item {
                width: parent.width
                height: lockedLabel.height
                Row {
                    spacing: 6
                    Icon { name: "lock.fill"; size: 10; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        id: lockedLabel
                        text: "Locked chat"
                        color: Theme.secondaryText
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.body
                    }
                }
                Caption {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.detail
                    font.pixelSize: Theme.caption2
                }
            }
        }
    }

    Component {
        id: banner
        Item {
            implicitHeight: bannerCard.height + 6
            Rectangle {
                id: bannerCard
                y: 6
                width: parent.width
                height: bannerRow.height + 16
                radius: 8
                color: Theme.card
                Row {
                    id: bannerRow
                    x: 8
                    y: 8
                    spacing: 6
                    Icon { name: "eye"; size: 12; anchors.verticalCenter: parent.verticalCenter }
                    Caption {
                        text: "Hidden chats are showing"
                        color: Theme.text
                        width: bannerCard.width - 16 - 18 - hideAgain.width - 12
                        elide: Text.ElideRight
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Button {
                        id: hideAgain
                        objectName: "hideAgain"
                        text: "Hide again"
                        font.pixelSize: Theme.caption
                        // Locking the revealed chats again belongs to the lock screens, not built yet.
                        enabled: false
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }

    Component {
        id: noChats
        Item {
            implicitHeight: noChatsText.height + 16
            Caption { id: noChatsText; x: 8; y: 8; text: "No conversations yet." }
        }
    }

    Component {
        id: addSection
        Item {
            objectName: "add-wiki"
            implicitHeight: addRow.height + 8
            Accessible.role: Accessible.Button
            Accessible.name: row.title
            ToolTip.visible: addHover.hovered
            ToolTip.delay: 600
            ToolTip.text: "Add a section to your Library: choose a folder of notes for Orvik to keep"
            HoverHandler { id: addHover }
            TapHandler { onTapped: row.rows.addSection() }
            Row {
                id: addRow
                x: 8
                y: 4
                spacing: 4
                Icon { name: "plus"; size: 11; anchors.verticalCenter: parent.verticalCenter }
                Caption { text: row.title }
            }
        }
    }

    Component {
        id: sectionHeader
        Item {
            objectName: "section-" + row.title
            implicitHeight: headerRow.height + 8
            Accessible.role: Accessible.Button
            Accessible.name: row.title
            TapHandler { onTapped: row.rows.toggleFold(row.target) }
            Row {
                id: headerRow
                x: 8
                y: 8
                spacing: 6
                Icon {
                    width: 10
                    size: 10
                    name: row.open ? "chevron.down" : "chevron.right"
                    color: Theme.text
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: row.title
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    font.bold: true
                }
            }
        }
    }

    Component {
        id: filesNotShown
        Item {
            objectName: "filesNotShown-" + row.target
            implicitHeight: notice.height
            ToolTip.visible: noticeHover.hovered
            ToolTip.delay: 600
            ToolTip.text: row.help
            HoverHandler { id: noticeHover }
            Column {
                id: notice
                x: 8
                width: parent.width - 16
                spacing: 2
                Row {
                    spacing: 4
                    Icon { name: "exclamationmark.triangle.fill"; size: 11; color: Theme.warning; anchors.verticalCenter: parent.verticalCenter }
                    Caption {
                        objectName: "filesNotShownTitle"
                        text: row.title
                        color: Theme.warning
                        font.weight: Font.DemiBold
                    }
                }
                Caption {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: row.detail
                }
            }
        }
    }

    Component {
        id: folderRow
        Item {
            objectName: "folder-" + row.title
            implicitHeight: (row.depth === 0 ? 8 : 3) + folderLine.height + 2
            Accessible.role: Accessible.Button
            Accessible.name: row.title
            TapHandler { onTapped: row.rows.toggleFold(row.target) }
            Row {
                id: folderLine
                x: 8 + 12 * row.depth
                y: row.depth === 0 ? 8 : 3
                spacing: 6
                Icon {
                    width: 9
                    size: 9
                    name: row.open ? "chevron.down" : "chevron.right"
                    anchors.verticalCenter: parent.verticalCenter
                }
                Caption {
                    text: row.title
                    font.bold: true
                    font.letterSpacing: row.depth === 0 ? 0.8 : 0.2
                }
                Caption {
                    text: row.count
                    font.pixelSize: Theme.caption2
                }
            }
        }
    }

    Component {
        id: pageRow
        Item {
            objectName: "page-" + row.target
            implicitHeight: pageTitle.height + 8
            Accessible.role: Accessible.Button
            Accessible.name: row.title
            Accessible.selected: row.active
            Rectangle {
                anchors.fill: parent
                radius: 7
                color: row.active ? Theme.selection : "transparent"
            }
            TapHandler { onTapped: row.rows.selectPage(row.section, row.target) }
            Text {
                id: pageTitle
                x: 8 + 12 * row.depth
                y: 4
                width: parent.width - x - 8
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
            }
        }
    }

    Component {
        id: noPages
        Item {
            implicitHeight: noPagesText.height + 4
            Text {
                id: noPagesText
                x: 8
                y: 2
                text: "No pages yet."
                color: Theme.secondaryText
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
            }
        }
    }
}
