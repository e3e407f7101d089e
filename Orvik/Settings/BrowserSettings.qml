pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The browser pane: the search engine, the blocking and privacy switches, the page colours, whether
// sign-ins last between launches, and clearing the stored browsing data. Quick changes reach the browser
// together.
SettingsForm {
    id: form
    objectName: "browserSettings"

    BrowserPaneView { id: browser; model: SettingsState }

    // A switch bound to one setting of the pane's view.
    component BrowserSwitch: Switch {
        required property BrowserPaneView view
        required property string setting
        objectName: setting
        Layout.fillWidth: true
        checked: view[setting]
        onToggled: view[setting] = checked
    }

    FormSection {
        header: SettingsWords.browserHeader
        SettingPicker {
            target: browser
            setting: "searchEngine"
            choices: PaneChoices.searchEngines
            label: SettingsWords.searchWith
        }
        BrowserSwitch { view: browser; setting: "blockTrackers"; text: SettingsWords.blockTrackers }
        Note { text: SettingsWords.blockTrackersNote; size: Theme.caption }
        LabelButton {
            id: credit
            objectName: "easyListCredit"
            property bool open: false
            text: SettingsWords.easyListCredit
            symbol: open ? "chevron.down" : "chevron.right"
            tint: Theme.text
            font.pixelSize: Theme.caption
            Accessible.role: Accessible.ButtonDropDown
            onClicked: open = !open
        }
        TextEdit {
            objectName: "easyListNotice"
            visible: credit.open
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: credit.open ? browser.easyListNotice : ""
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
            selectionColor: Theme.accent
        }
        BrowserSwitch { view: browser; setting: "stripTrackingParameters"; text: SettingsWords.stripTracking }
        BrowserSwitch { view: browser; setting: "httpsOnly"; text: SettingsWords.httpsOnly }
        BrowserSwitch { view: browser; setting: "blockPopups"; text: SettingsWords.blockPopups }
        BrowserSwitch { view: browser; setting: "javaScript"; text: SettingsWords.allowJavaScript }
        SettingPicker {
            target: browser
            setting: "pageAppearance"
            choices: PaneChoices.pageAppearances
            label: SettingsWords.pageColors
        }
        BrowserSwitch { view: browser; setting: "darkenLightPages"; text: SettingsWords.darkenPages }
        BrowserSwitch { view: browser; setting: "rememberSignIns"; text: SettingsWords.rememberSignIns }
        DialogButton {
            objectName: "clearBrowsingData"
            enabled: !browser.clearing
            text: SettingsWords.clearBrowsingData
            onClicked: browser.clearBrowsingData()
        }
        Note { objectName: "browsingDataCleared"; text: browser.clearedNote; visible: text.length > 0 }
        Note { objectName: "browserNote"; text: SettingsWords.browserNote }
    }
}
