import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The network pane: the name of the user's VPN service, the kill switch with what it is doing now, and
// what the kill switch and the VPN light do and do not do.
SettingsForm {
    id: form
    objectName: "networkSettings"

    KillSwitchLine { id: status; model: SettingsState }

    FormSection {
        header: SettingsWords.vpnHeader
        Text {
            Layout.fillWidth: true
            text: SettingsWords.vpnServiceName
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
        }
        TextField {
            objectName: "vpnServiceName"
            Layout.fillWidth: true
            text: SettingsState.preferences.vpnServiceName
            onTextEdited: SettingsState.preferences.vpnServiceName = text
            Accessible.name: SettingsWords.vpnServiceName
        }
        Switch {
            objectName: "vpnKillSwitch"
            Layout.fillWidth: true
            text: SettingsWords.killSwitch
            checked: SettingsState.preferences.vpnKillSwitch
            onToggled: SettingsState.preferences.vpnKillSwitch = checked
        }
        RowLayout {
            objectName: "killSwitchStatus"
            visible: status.shown
            Layout.fillWidth: true
            spacing: 6
            Accessible.role: Accessible.StaticText
            Accessible.name: status.text
            Icon {
                objectName: "killSwitchSymbol"
                name: status.allowed ? "checkmark.shield" : "exclamationmark.shield"
                size: 15
                color: status.allowed ? Theme.secondaryText : Theme.orange
            }
            Text {
                objectName: "killSwitchText"
                Layout.fillWidth: true
                text: status.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.callout
                color: status.allowed ? Theme.secondaryText : Theme.orange
            }
        }
        Note { text: SettingsWords.killSwitchNote }
        Note { text: SettingsWords.vpnLightMeaning }
    }
}
