pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Chat

// The top row of the chat page: the chat's title, its Private chip, lock menu and Incognito chip, the
// provider and model capsule, where the model runs, the quick buttons, the actions menu, and buttons that
// bring a hidden side column back.
RowLayout {
    id: row
    // Whether the where-it-runs popover shows; the page's own state.
    property bool showWhereItRuns: false

    objectName: "chatHeader"
    spacing: 10

    // A row too short for every control keeps the title readable and, before the title would shrink
    // further, gives up room in this order: where the model runs shows by its symbol alone (its tooltip
    // still says it), then the quick buttons, where the model runs, the privacy switches and the capsule
    // move to the overflow button, whose popup holds them. The actions menu and the side buttons always
    // stay, and nothing reaches past the row's end.
    readonly property real readableTitle: Math.max(40, Math.min(title.implicitWidth, 160))
    readonly property real fixedWidth: (rules.showSidebarButton ? sideButtonWidth + spacing : 0) + readableTitle
                                       + 12 - spacing + actionsMenu.implicitWidth + spacing
                                       + (rules.showPanelButton ? sideButtonWidth + spacing : 0)
    readonly property real sideButtonWidth: 26
    readonly property real whereCompactWidth: 12 + 16
    // In the order they stay: capsule, privacy switches, where it runs, quick buttons, where's label.
    readonly property int groupsShown: rules.groupsInRow(
        width - fixedWidth,
        [capsule.implicitWidth + spacing,
         rules.hasChat ? privateChip.implicitWidth + lockMenu.implicitWidth + incognitoChip.implicitWidth + 3 * spacing : 0,
         whereCompactWidth + spacing,
         rules.hasMessages ? quickButtons.implicitWidth + spacing : 0,
         4 + whereLabel.advanceWidth],
        1, sideButtonWidth + spacing)
    readonly property bool compactWhere: groupsShown < 5
    readonly property bool capsuleInRow: groupsShown > 0
    readonly property bool privacyInRow: groupsShown > 1
    readonly property bool whereInRow: groupsShown > 2
    readonly property bool quickInRow: groupsShown > 3
    readonly property bool overflowing: !capsuleInRow || (rules.hasChat && !privacyInRow) || !whereInRow
                                        || (rules.hasMessages && !quickInRow)
    TextMetrics {
        id: whereLabel
        text: rules.whereItRuns.label
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
    }

    ChatHeaderView {
        id: rules
        model: ChatScreenState
    }

    // A privacy switch of the open chat: a drawn glyph in a small rounded box, tinted while on.
    component Chip: ToolButton {
        id: chip
        property bool on
        property string help
        // The Incognito chip wears a ghost; the Private one sunglasses, filled while the chat is Private.
        property bool incognito: false
        implicitWidth: 30
        implicitHeight: 28
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: help
        contentItem: Item {
            SunglassesIcon {
                visible: !chip.incognito
                anchors.centerIn: parent
                width: 18; height: 14; lineWidth: 1.6; filled: rules.isPrivate; color: Theme.text
            }
            GhostIcon {
                visible: chip.incognito
                anchors.centerIn: parent
                width: 14; height: 17; lineWidth: 1.5; color: Theme.text
            }
        }
        background: Rectangle {
            radius: 8
            color: chip.on ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22) : Theme.card
            border.width: 1
            border.color: chip.on ? Theme.accent : Theme.hairline
            // A ring of its own: the chip's border already wears the accent while it is on.
            FocusRing { shown: chip.visualFocus }
        }
    }

    component SideButton: ToolButton {
        id: side
        property string symbol
        property string help
        property string tip: help
        property string accessibleShortcut
        implicitWidth: 26
        implicitHeight: 26
        Accessible.name: help
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: tip
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                name: side.symbol
                size: 16
            }
        }
        background: Rectangle {
            radius: 6
            color: side.hovered ? Theme.selection : "transparent"
            border.color: side.visualFocus ? Theme.accent : "transparent"
        }
    }

    SideButton {
        objectName: "showSidebarButton"
        visible: rules.showSidebarButton
        symbol: "sidebar.left"
        help: ChatWords.showSidebar
        onClicked: rules.showSidebar()
    }

    Text {
        id: title
        objectName: "chatTitle"
        Layout.fillWidth: true
        Layout.minimumWidth: 40
        Layout.rightMargin: 12 - row.spacing
        text: rules.title
        textFormat: Text.PlainText
        Accessible.role: Accessible.Heading
        Accessible.name: text
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Theme.titleFont
        font.pixelSize: Theme.chatTitle
        font.weight: Theme.titleWeight
        color: Theme.text
        // A cut title shows whole in its tooltip.
        HoverHandler { id: titleHover }
        ToolTip.visible: titleHover.hovered && title.truncated
        ToolTip.delay: 600
        ToolTip.text: title.text
    }

    // The privacy switches and the quick buttons are made with the first chat (none is open before the
    // window's first frame, which the stores are read after).
    MadeInPlace {
        id: privateChip
        visible: rules.hasChat && row.privacyInRow
        wanted: rules.hasChat
        Chip {
            objectName: "privateChip"
            on: rules.isPrivate
            help: row.privateHelp
            Accessible.name: ChatWords.privateMode
            onClicked: rules.togglePrivate()
        }
    }
    MadeInPlace {
        id: lockMenu
        visible: rules.hasChat && row.privacyInRow
        wanted: rules.hasChat
        LockMenu { header: rules }
    }
    MadeInPlace {
        id: incognitoChip
        visible: rules.hasChat && row.privacyInRow
        wanted: rules.hasChat
        Chip {
            objectName: "incognitoChip"
            on: rules.isIncognito
            incognito: true
            help: row.incognitoHelp
            Accessible.name: ChatWords.incognitoChat
            onClicked: rules.toggleIncognito()
        }
    }
    readonly property string privateHelp: ChatWords.privateHelp
    readonly property string incognitoHelp: ChatWords.incognitoHelp

    ProviderModelMenu {
        id: capsule
        visible: row.capsuleInRow
        header: rules
        TourAnchor.name: "model"
    }

    // Where the model runs: in the row, or in the overflow popup when the row has no room for it.
    component WhereButton: Button {
        id: where
        property bool compact: false
        text: rules.whereItRuns.label
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        padding: 4
        leftPadding: 8
        rightPadding: 8
        ToolTip.visible: hovered && !whereItRuns.shown
        ToolTip.delay: 600
        ToolTip.text: rules.whereItRuns.help
        background: Rectangle {
            implicitHeight: 22
            radius: 5
            color: where.down ? Theme.selection : Theme.card
            border.color: where.visualFocus ? Theme.accent : Theme.hairline
        }
        contentItem: Row {
            spacing: 4
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: rules.whereItRuns.symbol
                size: 12
                color: Theme.text
            }
            Text {
                objectName: where.objectName + "Label"
                visible: !where.compact
                text: where.text
                textFormat: Text.PlainText
                font: where.font
                color: Theme.text
            }
        }
        onClicked: row.showWhereItRuns = !row.showWhereItRuns
    }

    WhereButton {
        id: whereButton
        objectName: "whereItRuns"
        visible: row.whereInRow
        compact: row.compactWhere
    }

    MadeInPlace {
        id: quickButtons
        visible: rules.hasMessages && row.quickInRow
        wanted: rules.hasMessages
        TourAnchor.name: "quick"
        QuickButtons {}
    }

    // The controls the row has no room for, in a popup under this button, made the first time the row
    // overflows.
    MadeInPlace {
        visible: row.overflowing
        wanted: row.overflowing
        SideButton {
            id: overflowButton
            objectName: "headerOverflowButton"
            symbol: "ellipsis"
            help: ChatWords.moreControls
            Accessible.name: ChatWords.moreControls
            onClicked: {
                const popup = overflow.make() as Popup
                popup.opened ? popup.close() : popup.open()
            }

            // The guided tour points here at the model chooser and the quick buttons while they wait in the
            // popup.
            Item {
                anchors.fill: parent
                visible: !row.capsuleInRow
                TourAnchor.name: "model"
            }
            Item {
                anchors.fill: parent
                visible: rules.hasMessages && !row.quickInRow
                TourAnchor.name: "quick"
            }

            // Made the first time it opens.
            MadeOnDemand {
                id: overflow
                host: overflowButton
                Popup {
                    objectName: "headerOverflow"
                    y: overflowButton.height + 4
                    x: overflowButton.width - width
                    margins: 8
                    padding: 10
                    // It takes the keys when it opens, so Tab goes round its controls and Escape closes it; then
                    // the keys go back to its button.
                    focus: true
                    property bool hadKeys: false
                    onAboutToHide: hadKeys = activeFocus
                    onClosed: if (hadKeys && overflowButton.visible) overflowButton.forceActiveFocus(Qt.PopupFocusReason)
                    background: Rectangle {
                        radius: 10
                        color: Theme.card
                        border.color: Theme.hairline
                    }
                    contentItem: Column {
                        spacing: 8
                        ProviderModelMenu {
                            objectName: "overflowModelCapsule"
                            visible: !row.capsuleInRow
                            header: rules
                        }
                        Row {
                            visible: rules.hasChat && !row.privacyInRow
                            spacing: row.spacing
                            Chip {
                                objectName: "overflowPrivateChip"
                                on: rules.isPrivate
                                help: row.privateHelp
                                Accessible.name: ChatWords.privateMode
                                onClicked: rules.togglePrivate()
                            }
                            LockMenu {
                                objectName: "overflowLockMenu"
                                header: rules
                            }
                            Chip {
                                objectName: "overflowIncognitoChip"
                                on: rules.isIncognito
                                incognito: true
                                help: row.incognitoHelp
                                Accessible.name: ChatWords.incognitoChat
                                onClicked: rules.toggleIncognito()
                            }
                        }
                        WhereButton {
                            id: overflowWhere
                            objectName: "overflowWhereItRuns"
                            visible: !row.whereInRow
                            Component.onCompleted: row.overflowWhere = overflowWhere
                        }
                        QuickButtons {
                            objectName: "overflowQuickButtons"
                            visible: rules.hasMessages && !row.quickInRow
                        }
                    }
                }
            }
        }
    }

    ChatActionsMenu {
        id: actionsMenu
    }

    SideButton {
        objectName: "showPanelButton"
        visible: rules.showPanelButton
        symbol: "sidebar.right"
        help: ChatWords.showPanel
        tip: ChatWords.showPanelHelp
        accessibleShortcut: "Alt+Ctrl+0"
        onClicked: rules.showPanel()
    }

    // The where-it-runs button in the overflow popup, once that is made.
    property Item overflowWhere: null
    // Made the first time it shows.
    MadeOnDemand {
        id: whereItRuns
        host: row
        wanted: row.showWhereItRuns
        Popup {
            objectName: "whereItRunsPopover"
            // Under the where-it-runs button, in the row or in the overflow popup, and inside the window.
            parent: whereButton.visible ? whereButton : row.overflowWhere
            y: parent ? parent.height + 4 : 0
            x: 0
            margins: 8
            width: 340
            padding: 14
            visible: row.showWhereItRuns
            onClosed: row.showWhereItRuns = false
            background: Rectangle {
                radius: 10
                color: Theme.card
                border.color: Theme.hairline
            }
            contentItem: ColumnLayout {
                spacing: 10
                Text {
                    objectName: "whereHeading"
                    Layout.fillWidth: true
                    text: rules.whereItRuns.heading
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: rules.whereItRuns.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.text
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: Theme.hairline
                }
                Text {
                    Layout.fillWidth: true
                    text: ChatWords.privateQuestion
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: ChatWords.privateAnswer
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: ChatWords.incognitoAnswer
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.secondaryText
                }
            }
        }
    }
}
