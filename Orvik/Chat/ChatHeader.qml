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
    required property ContentView view
    // Whether the where-it-runs popover shows; the page's own state.
    property bool showWhereItRuns: false

    objectName: "chatHeader"
    spacing: 10

    // In a row too short for every control and a readable title, where the model runs shows by its
    // symbol alone (its tooltip still says it), so that the controls after it stay on the page.
    readonly property bool compactWhere: {
        let needed = Math.max(40, Math.min(title.implicitWidth, 160)) + 12 + whereLabel.advanceWidth + 32
        for (let i = 0; i < row.children.length; ++i) {
            const item = row.children[i]
            if (!item.visible || item === title || item === whereButton) continue
            needed += item.implicitWidth + row.spacing
        }
        return needed > row.width
    }
    TextMetrics {
        id: whereLabel
        text: rules.whereItRuns.label
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
    }

    ChatHeaderView {
        id: rules
        model: AppModel
    }

    // A privacy switch of the open chat: a drawn glyph in a small rounded box, tinted while on.
    component Chip: ToolButton {
        id: chip
        property bool on
        property string help
        property Component face
        implicitWidth: 30
        implicitHeight: 28
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: help
        contentItem: Item {
            Loader {
                anchors.centerIn: parent
                sourceComponent: chip.face
            }
        }
        background: Rectangle {
            radius: 8
            color: chip.on ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22) : Theme.card
            border.width: chip.visualFocus ? 1.5 : 1
            border.color: chip.on || chip.visualFocus ? Theme.accent : Theme.hairline
        }
    }

    component SideButton: ToolButton {
        id: side
        property string symbol
        property string help
        implicitWidth: 26
        implicitHeight: 26
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: help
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
        help: "Show the sidebar"
        onClicked: rules.showSidebar()
    }

    Text {
        id: title
        objectName: "chatTitle"
        Layout.fillWidth: true
        Layout.minimumWidth: 40
        Layout.rightMargin: 12 - row.spacing
        text: rules.title
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Theme.titleFont
        font.pixelSize: Theme.chatTitle
        font.weight: Theme.titleWeight
        color: Theme.text
    }

    Chip {
        objectName: "privateChip"
        visible: rules.hasChat
        on: rules.isPrivate
        face: SunglassesIcon { width: 18; height: 14; filled: rules.isPrivate; color: Theme.text }
        help: "Private mode. Blocks cloud models and uses only models on this computer. Before every send Orvik checks the model really runs here."
        Accessible.name: "Private"
        onClicked: rules.togglePrivate()
    }
    LockMenu {
        visible: rules.hasChat
        header: rules
    }
    Chip {
        objectName: "incognitoChip"
        visible: rules.hasChat
        on: rules.isIncognito
        face: GhostIcon { width: 14; height: 17; lineWidth: 1.5; color: Theme.text }
        help: "Incognito chat. Incognito chats are not saved to disk, can\u2019t be saved to your Library and disappear when you quit Orvik."
        Accessible.name: "Incognito chat"
        onClicked: rules.toggleIncognito()
    }

    ProviderModelMenu {
        header: rules
    }

    Button {
        id: whereButton
        objectName: "whereItRuns"
        text: rules.whereItRuns.label
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        padding: 4
        leftPadding: 8
        rightPadding: 8
        ToolTip.visible: hovered && !whereItRuns.visible
        ToolTip.delay: 600
        ToolTip.text: rules.whereItRuns.help
        background: Rectangle {
            implicitHeight: 22
            radius: 5
            color: whereButton.down ? Theme.selection : Theme.card
            border.color: whereButton.visualFocus ? Theme.accent : Theme.hairline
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
                objectName: "whereItRunsLabel"
                visible: !row.compactWhere
                text: whereButton.text
                font: whereButton.font
                color: Theme.text
            }
        }
        onClicked: row.showWhereItRuns = !row.showWhereItRuns

        Popup {
            id: whereItRuns
            objectName: "whereItRunsPopover"
            y: whereButton.height + 4
            x: Math.min(0, row.width - whereButton.x - width)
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
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: rules.whereItRuns.text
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
                    text: "What does Private do?"
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: "Private makes the chat local-only. Orvik refuses to send it to any cloud model, and before each send it checks that the local model\u2019s files really are on this computer. Use it for anything you never want to leave your computer."
                    wrapMode: Text.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: "Incognito (the ghost) is different: it controls whether the chat is saved, not where it is answered."
                    wrapMode: Text.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.secondaryText
                }
            }
        }
    }

    QuickButtons {
        visible: rules.hasMessages
    }

    ChatActionsMenu {
        view: row.view
    }

    SideButton {
        objectName: "showPanelButton"
        visible: rules.showPanelButton
        symbol: "sidebar.right"
        help: "Show the side panel (Alt+Ctrl+0)"
        onClicked: rules.showPanel()
    }
}
