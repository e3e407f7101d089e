pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.SidePanel

// The side panel's strip of tabs in the user's order, with the hide button when docked or the pin
// button when floating.
RowLayout {
    id: strip
    required property SidePanelView panel
    required property ContentView view
    required property bool floating

    objectName: floating ? "floatingPanelTabs" : "panelTabs"
    spacing: 18

    Repeater {
        model: strip.panel?.tabs ?? []
        delegate: PanelTabButton {
            required property var modelData
            objectName: strip.floating ? "" : "panelTab" + modelData.id
            panel: strip.panel
            tab: modelData
        }
    }
    Item { Layout.fillWidth: true }
    // The docked strip has its hide button, the floating one its pin: each makes only its own.
    MadeInPlace {
        visible: wanted
        wanted: !strip.floating
        ToolButton {
            id: hideButton
            objectName: "hidePanel"
            implicitWidth: 26
            implicitHeight: 26
            readonly property string accessibleShortcut: "Alt+Ctrl+0"
            Accessible.name: SidePanelWords.hidePanel
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: SidePanelWords.hidePanelHelp
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "sidebar.right"
                    size: 16
                }
            }
            background: Rectangle {
                radius: 6
                color: hideButton.hovered ? Theme.selection : "transparent"
                border.color: hideButton.visualFocus ? Theme.accent : "transparent"
                border.width: 1.5
            }
            onClicked: AppModel.preferences.showContextPanel = false
        }
    }
    MadeInPlace {
        visible: wanted
        wanted: strip.floating
        PinButton {
            objectName: "pinPanel"
            help: SidePanelWords.keepPanelOpen
            Accessible.name: SidePanelWords.hidePanel
            onClicked: strip.view.pinPanel()
        }
    }
}
