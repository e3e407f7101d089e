pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Orvik
import Orvik.Sidebar

// The delegates of the sidebar's list, chosen by each row's kind: a place, a row of the chat list under
// "Orvik AI" or a row of the Library tree under "Library".
DelegateChooser {
    id: chooser
    required property SidebarRows rows
    property real rowWidth

    role: "kind"

    // What every row shares: the model's roles, its width, the gap above it and its indent. Its content is
    // the row drawn for its kind.
    component RowFrame: Item {
        id: frame
        default property alias content: inner.data
        required property int index
        required property int kind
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
        readonly property SidebarRows rows: chooser.rows

        // Places stand 2 points apart, the entries of a section 1 point; a section is indented under its
        // place.
        readonly property real gap: kind === SidebarRowKind.Place ? (index > 0 ? 2 : 0) : 1
        readonly property real indent: kind === SidebarRowKind.Place ? 0
                                       : (kind === SidebarRowKind.Chat || kind === SidebarRowKind.LockedChat
                                          || kind === SidebarRowKind.HiddenBanner
                                          || kind === SidebarRowKind.NoChats) ? 16 : 10

        width: chooser.rowWidth
        implicitHeight: gap + inner.implicitHeight

        Item {
            id: inner
            x: frame.indent
            y: frame.gap
            width: frame.width - frame.indent
            implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        }
    }

    component Caption: Text {
        color: Theme.secondaryText
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        textFormat: Text.PlainText
    }

    DelegateChoice {
        roleValue: SidebarRowKind.Place
        RowFrame {
            id: placeRow
            NavRow {
                width: parent.width
                focus: true
                rows: placeRow.rows
                tab: placeRow.target
                title: placeRow.title
                icon: placeRow.icon
                hint: placeRow.hint
                active: placeRow.active
                expandable: placeRow.expandable
                expanded: placeRow.open
            }
        }
    }

    // A chat or locked chat: a row on the selection colour when selected; a click (or Return and Space from
    // the keyboard) shows it, the context menu (or the Menu key) offers deleting it.
    component ChatButton: Item {
        id: chat
        required property RowFrame frame
        default property alias content: inner.data
        objectName: "chat-" + frame.target
        implicitHeight: inner.childrenRect.height + 12
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: frame.title
        Accessible.selected: frame.active
        Keys.onReturnPressed: frame.rows.openChat(frame.target)
        Keys.onEnterPressed: frame.rows.openChat(frame.target)
        Keys.onSpacePressed: frame.rows.openChat(frame.target)
        Keys.onMenuPressed: chat.openMenu(chat, 8, chat.height)
        Rectangle {
            anchors.fill: parent
            radius: 7
            color: chat.frame.active ? Theme.selection : "transparent"
            border.color: chat.activeFocus ? Theme.accent : "transparent"
            border.width: 2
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
            onTapped: chat.frame.rows.openChat(chat.frame.target)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: chat.openMenu()
        }
        // Made the first time it opens, as a place row's is.
        function openMenu(...at) { (chatMenu.make() as Menu).popup(...at) }
        MadeOnDemand {
            id: chatMenu
            host: chat
            Menu {
                MenuItem {
                    objectName: "deleteChat"
                    text: SidebarWords.deleteChat
                    palette.windowText: Theme.warning
                    onTriggered: chat.frame.rows.requestDelete(chat.frame.target)
                }
            }
        }
    }

    DelegateChoice {
        roleValue: SidebarRowKind.Chat
        RowFrame {
            id: chatRow
            ChatButton {
                width: parent.width
                frame: chatRow
                Row {
                    spacing: 6
                    width: parent.width
                    Icon {
                        visible: chatRow.keyMarker
                        name: "key.fill"
                        size: 10
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    SunglassesIcon {
                        visible: chatRow.privateMarker
                        objectName: "privateMarker"
                        width: 13
                        height: 10
                        lineWidth: 1
                        filled: true
                        color: Theme.text
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    GhostIcon {
                        visible: chatRow.incognitoMarker
                        objectName: "incognitoMarker"
                        width: 10
                        height: 12
                        lineWidth: 1.5
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: chatRow.title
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
    }

    DelegateChoice {
        roleValue: SidebarRowKind.LockedChat
        RowFrame {
            id: lockedChatRow
            ChatButton {
                width: parent.width
                frame: lockedChatRow
                Item {
                    width: parent.width
                    height: lockedLabel.height
                    Row {
                        spacing: 6
                        Icon { name: "lock.fill"; size: 10; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            id: lockedLabel
                            text: lockedChatRow.title
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.body
                        }
                    }
                    Caption {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: lockedChatRow.detail
                        font.pixelSize: Theme.caption2
                    }
                }
            }
        }
    }

    DelegateChoice {
        roleValue: SidebarRowKind.HiddenBanner
        RowFrame {
            id: hiddenBannerRow
            Item {
                width: parent.width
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
                            text: SidebarWords.hiddenShowing
                            color: Theme.text
                            width: bannerCard.width - 16 - 18 - hideAgain.width - 12
                            elide: Text.ElideRight
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Button {
                            id: hideAgain
                            objectName: "hideAgain"
                            anchors.verticalCenter: parent.verticalCenter
                            text: SidebarWords.hideAgain
                            font.pixelSize: Theme.caption
                            onClicked: hiddenBannerRow.rows.hideRevealedAgain()
                        }
                    }
                }
            }
        }
    }

    DelegateChoice {
        roleValue: SidebarRowKind.NoChats
        RowFrame {
            id: noChatsRow
            Item {
                width: parent.width
                implicitHeight: noChatsText.height + 16
                Caption { id: noChatsText; x: 8; y: 8; text: SidebarWords.noChats }
            }
        }
    }

    DelegateChoice {
        roleValue: SidebarRowKind.AddSection
        RowFrame {
            id: addSectionRow
            Item {
                width: parent.width
                objectName: "add-wiki"
                implicitHeight: addRow.height + 8
                Accessible.role: Accessible.Button
                Accessible.name: addSectionRow.title
                ToolTip.visible: addHover.hovered
                ToolTip.delay: 600
                ToolTip.text: SidebarWords.addSectionHelp
                HoverHandler { id: addHover }
                TapHandler { onTapped: addSectionRow.rows.addSection() }
                Row {
                    id: addRow
                    x: 8
                    y: 4
                    spacing: 4
                    Icon { name: "plus"; size: 11; anchors.verticalCenter: parent.verticalCenter }
                    Caption { text: addSectionRow.title }
                }
            }
        }
    }

    DelegateChoice {
        roleValue: SidebarRowKind.SectionHeader
        RowFrame {
            id: sectionRow
            Item {
                width: parent.width
                objectName: "section-" + sectionRow.title
                implicitHeight: headerRow.height + 8
                Accessible.role: Accessible.Button
                Accessible.name: sectionRow.title
                TapHandler { onTapped: sectionRow.rows.toggleFold(sectionRow.target) }
                Row {
                    id: headerRow
                    x: 8
                    y: 8
                    spacing: 6
                    Icon {
                        width: 10
                        size: 10
                        name: sectionRow.open ? "chevron.down" : "chevron.right"
                        color: Theme.text
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: sectionRow.title
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.callout
                        font.bold: true
                    }
                }
            }
        }
    }

    DelegateChoice {
        roleValue: SidebarRowKind.FilesNotShown
        RowFrame {
            id: filesRow
            Item {
                width: parent.width
                objectName: "filesNotShown-" + filesRow.target
                implicitHeight: notice.height
                ToolTip.visible: noticeHover.hovered
                ToolTip.delay: 600
                ToolTip.text: filesRow.help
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
                            text: filesRow.title
                            color: Theme.warning
                            font.weight: Font.DemiBold
                        }
                    }
                    Caption {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: filesRow.detail
                    }
                }
            }
        }
    }

    DelegateChoice {
        roleValue: SidebarRowKind.Folder
        RowFrame {
            id: folderRow
            Item {
                width: parent.width
                objectName: "folder-" + folderRow.title
                implicitHeight: (folderRow.depth === 0 ? 8 : 3) + folderLine.height + 2
                Accessible.role: Accessible.Button
                Accessible.name: folderRow.title
                TapHandler { onTapped: folderRow.rows.toggleFold(folderRow.target) }
                Row {
                    id: folderLine
                    x: 8 + 12 * folderRow.depth
                    y: folderRow.depth === 0 ? 8 : 3
                    spacing: 6
                    Icon {
                        width: 9
                        size: 9
                        name: folderRow.open ? "chevron.down" : "chevron.right"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Caption {
                        text: folderRow.title
                        font.bold: true
                        font.letterSpacing: folderRow.depth === 0 ? 0.8 : 0.2
                    }
                    Caption {
                        text: folderRow.count
                        font.pixelSize: Theme.caption2
                    }
                }
            }
        }
    }

    DelegateChoice {
        roleValue: SidebarRowKind.Page
        RowFrame {
            id: pageRow
            Item {
                id: page
                width: parent.width
                objectName: "page-" + pageRow.target
                implicitHeight: pageTitle.height + 8
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: pageRow.title
                Accessible.selected: pageRow.active
                Keys.onReturnPressed: pageRow.rows.selectPage(pageRow.section, pageRow.target)
                Keys.onEnterPressed: pageRow.rows.selectPage(pageRow.section, pageRow.target)
                Keys.onSpacePressed: pageRow.rows.selectPage(pageRow.section, pageRow.target)
                Rectangle {
                    anchors.fill: parent
                    radius: 7
                    color: pageRow.active ? Theme.selection : "transparent"
                    border.color: page.activeFocus ? Theme.accent : "transparent"
                    border.width: 2
                }
                TapHandler { onTapped: pageRow.rows.selectPage(pageRow.section, pageRow.target) }
                Text {
                    id: pageTitle
                    x: 8 + 12 * pageRow.depth
                    y: 4
                    width: parent.width - x - 8
                    text: pageRow.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.text
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.body
                }
            }
        }
    }

    DelegateChoice {
        roleValue: SidebarRowKind.NoPages
        RowFrame {
            id: noPagesRow
            Item {
                width: parent.width
                implicitHeight: noPagesText.height + 4
                Text {
                    id: noPagesText
                    x: 8
                    y: 2
                    width: parent.width - 16
                    wrapMode: Text.Wrap
                    // A section whose folder is missing says so in place of its pages.
                    text: noPagesRow.detail === "unavailable" ? SidebarWords.sectionUnavailable : SidebarWords.noPages
                    textFormat: Text.PlainText
                    color: Theme.secondaryText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                }
            }
        }
    }
}
