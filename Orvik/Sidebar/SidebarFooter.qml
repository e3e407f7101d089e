import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Sidebar

// The sidebar's last row: Settings, the VPN light and the switch between the light and the dark look.
Item {
    id: footer
    required property SidebarStatus status

    implicitHeight: 24 + 24

    ToolButton {
        id: settings
        objectName: "settingsButton"
        x: 16
        y: 12
        width: footer.width - 32 - (vpn.visible ? vpn.width + 6 : 0) - lightDark.width - 6
        height: 24
        padding: 0
        Accessible.name: SidebarWords.settings
        contentItem: Row {
            spacing: 10
            Icon { name: "gearshape"; size: 16; width: 18; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: SidebarWords.settings
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        background: Rectangle {
            radius: 6
            color: "transparent"
            border.color: settings.visualFocus ? Theme.accent : "transparent"
            border.width: 1.5
        }
        onClicked: footer.status.openSettings()
    }

    Item {
        id: vpn
        objectName: "vpnLight"
        visible: AppModel.preferences.showVPNIndicator
        anchors.right: lightDark.left
        anchors.rightMargin: 6
        y: 12
        width: 24
        height: 24
        readonly property bool connected: footer.status?.vpnConnected ?? false
        Accessible.role: Accessible.Indicator
        Accessible.name: connected ? SidebarWords.vpnConnected : SidebarWords.noVPN
        ToolTip.visible: vpnHover.hovered
        ToolTip.delay: 600
        ToolTip.text: footer.status?.vpnHelp ?? ""
        HoverHandler { id: vpnHover }
        Icon {
            anchors.centerIn: parent
            size: 15
            name: vpn.connected ? "lock.shield.fill" : "shield.slash"
            color: vpn.connected ? Theme.accent : Theme.faded(Theme.secondaryText, 0.7)
        }
    }

    ToolButton {
        id: lightDark
        objectName: "lightDarkSwitch"
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 12
        width: 28
        height: 24
        padding: 0
        Accessible.name: SidebarWords.switchLook
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: Theme.isDark ? SidebarWords.toLight : SidebarWords.toDark
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                size: 15
                name: Theme.isDark ? "sun.max" : "moon"
                color: Theme.text
            }
        }
        background: Rectangle {
            radius: 6
            color: "transparent"
            border.color: lightDark.visualFocus ? Theme.accent : "transparent"
            border.width: 1.5
        }
        // The look in force decides, not the stored choice; the switch never chooses "system" again.
        onClicked: AppModel.preferences.appearance = Theme.isDark ? "lightEditorial" : "darkMinimal"
    }
}
