pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvik
import Orvik.Help

// The keyboard shortcuts, group by group: each group's title, then one row per shortcut with its keys in a
// column of their own and what they do.
ColumnLayout {
    id: groups
    required property var model
    // The groups' titles: headline (the shortcut sheet) or subheadline semibold (the help sheet).
    property int titleSize: Theme.headline
    property int groupSpacing: 14
    readonly property real keysWidth: 116

    spacing: groupSpacing

    Repeater {
        model: groups.model
        ColumnLayout {
            id: group
            required property var modelData
            Layout.fillWidth: true
            spacing: 6
            Text {
                text: group.modelData.title
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: groups.titleSize
                font.weight: Font.DemiBold
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: group.modelData.items
                RowLayout {
                    id: shortcut
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.keys + ": " + modelData.what
                    Text {
                        Layout.preferredWidth: groups.keysWidth
                        Layout.alignment: Qt.AlignTop
                        text: shortcut.modelData.keys
                        textFormat: Text.PlainText
                        font.family: Theme.monoFont
                        font.pixelSize: Theme.callout
                        color: Theme.text
                        Accessible.ignored: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: shortcut.modelData.what
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.callout
                        color: Theme.text
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
