pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The appearance pane: light or dark, the theme family, the reading size, which sidebar places show and
// in what order, the VPN light, the embedded calendar, how Orvik opens, and the layout. Every control
// binds a setting of the model, which stores itself, so the main window follows each change at once.
SettingsForm {
    id: form
    objectName: "appearanceSettings"

    PlaceRows { id: places; objectName: "placeRows"; model: SettingsState }

    // A switch bound to the Boolean setting `setting` of the model's preferences.
    component SettingSwitch: Switch {
        required property string setting
        objectName: setting
        Layout.fillWidth: true
        checked: SettingsState.preferences[setting]
        onToggled: SettingsState.preferences[setting] = checked
    }

    FormSection {
        header: SettingsWords.modeHeader
        Row {
            objectName: "modes"
            Accessible.role: Accessible.PageTabList
            Accessible.name: SettingsWords.modeHeader
            Repeater {
                model: PaneChoices.appearances
                SegmentButton {
                    required property var modelData
                    objectName: "mode-" + modelData.value
                    text: modelData.text
                    checked: SettingsState.preferences.appearance === modelData.value
                    onClicked: SettingsState.preferences.appearance = modelData.value
                }
            }
        }
        Note { text: SettingsWords.modeNote }
    }

    FormSection {
        header: SettingsWords.themeHeader
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Accessible.role: Accessible.Grouping
            Accessible.name: SettingsWords.themeHeader
            Repeater {
                model: PaneChoices.families
                RadioButton {
                    id: family
                    required property var modelData
                    objectName: "family-" + modelData.value
                    Layout.fillWidth: true
                    text: modelData.text
                    checked: SettingsState.preferences.themeFamily === modelData.value
                    onClicked: SettingsState.preferences.themeFamily = modelData.value
                    Accessible.description: modelData.summary
                    contentItem: Column {
                        leftPadding: family.indicator.width + family.spacing
                        spacing: 1
                        Text {
                            text: family.text
                            textFormat: Text.PlainText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.body
                            color: Theme.text
                        }
                        Text {
                            text: family.modelData.summary
                            textFormat: Text.PlainText
                            font.family: Theme.uiFont
                            font.pixelSize: Theme.caption
                            color: Theme.secondaryText
                        }
                    }
                }
            }
        }
        Note { text: SettingsWords.themeNote }
    }

    FormSection {
        header: SettingsWords.readingHeader
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                text: SettingsWords.textSize
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
            }
            Slider {
                id: size
                objectName: "readingSize"
                Layout.fillWidth: true
                from: 14
                to: 22
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: SettingsState.preferences.readingSize
                onMoved: SettingsState.preferences.readingSize = value
                Accessible.name: SettingsWords.textSize
            }
            Text {
                objectName: "readingSizeText"
                Layout.preferredWidth: 44
                horizontalAlignment: Text.AlignRight
                text: PaneChoices.readingSizeText(SettingsState.preferences.readingSize)
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
            }
        }
        Note { text: SettingsWords.readingNote }
    }

    FormSection {
        header: SettingsWords.sidebarHeader
        Column {
            objectName: "placeList"
            Layout.fillWidth: true
            Repeater {
                model: places
                PlaceRow {
                    width: parent.width
                    rows: places
                }
            }
        }
        Button {
            objectName: "resetOrder"
            text: SettingsWords.resetOrder
            ToolTip.visible: hovered || visualFocus
            ToolTip.delay: 600
            ToolTip.text: places.defaultOrderText
            onClicked: places.resetOrder()
        }
        Note { text: SettingsWords.sidebarNote }
    }

    FormSection {
        header: SettingsWords.vpnLightHeader
        SettingSwitch { setting: "showVPNIndicator"; text: SettingsWords.showVPNLight }
        Note { text: SettingsWords.vpnLightNote }
    }

    FormSection {
        header: SettingsWords.calendarHeader
        SettingSwitch { setting: "showCalendar"; text: SettingsWords.showCalendar }
        // It stays enabled while the calendar is hidden: the place is chosen for when it shows again.
        SettingPicker {
            setting: "calendarSide"
            choices: PaneChoices.calendarSides
            label: SettingsWords.calendarSide
        }
        Note { text: SettingsWords.calendarNote }
    }

    FormSection {
        header: SettingsWords.openingHeader
        SettingPicker {
            setting: "openingPage"
            choices: PaneChoices.openingPages
            label: SettingsWords.openTo
        }
        SettingSwitch { setting: "showIntro"; text: SettingsWords.playIntro }
        // Greyed out while the animation is off; it keeps its choice for when it is on again.
        SettingPicker {
            setting: "introContent"
            choices: PaneChoices.introContents
            label: SettingsWords.introContent
            open: SettingsState.preferences.showIntro
        }
        Note { text: SettingsWords.introNote }
        Note { text: SettingsWords.reduceMotionNote }
        // The tour runs over the main window; this window stays open.
        Button {
            objectName: "showTourAgain"
            text: SettingsWords.showTourAgain
            ToolTip.visible: hovered || visualFocus
            ToolTip.delay: 600
            ToolTip.text: SettingsWords.showTourAgainHelp
            onClicked: SettingsState.startTour()
        }
    }

    FormSection {
        header: SettingsWords.layoutHeader
        SettingSwitch { setting: "showSidebar"; text: SettingsWords.showSidebar }
        SettingSwitch { setting: "showContextPanel"; text: SettingsWords.showSidePanel }
        Note { text: SettingsWords.layoutNote }
    }
}
