import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Help

// The keyboard-shortcut sheet: every shortcut in five groups, then the system-wide shortcut as it is set
// now, or how to choose one. Return closes it; where the window is too small for it, it scrolls.
HelpPopup {
    id: sheet
    name: "shortcuts"
    width: 480
    padding: 0
    height: Math.min(column.implicitHeight + 44, (parent ? parent.height : 900) - 40)

    initialFocus: doneButton
    onOpened: scroll.contentItem.contentY = 0

    HelpView {
        id: help
        model: HelpState
    }

    KeyScroller {
        id: keys
        flickable: scroll.contentItem as Flickable
    }

    component Line: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.text
        Layout.fillWidth: true
    }

    contentItem: FocusScope {
        Keys.onReturnPressed: sheet.defaultAction()
        Keys.onEnterPressed: sheet.defaultAction()
        Keys.onPressed: event => keys.handle(event)

        KeyScrollView {
            id: scroll
            objectName: "shortcutsScroll"
            Accessible.name: HelpWords.shortcutsTitle
            anchors.fill: parent
            contentWidth: availableWidth
            contentHeight: column.implicitHeight + 44

            ColumnLayout {
                id: column
                x: 22
                y: 22
                width: scroll.availableWidth - 44
                spacing: 14

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: HelpWords.shortcutsTitle
                        textFormat: Text.PlainText
                        font.family: Theme.titleFont
                        font.pixelSize: Theme.title2
                        font.weight: Font.Bold
                        color: Theme.text
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    DialogButton {
                        id: doneButton
                        objectName: "shortcutsDone"
                        text: HelpWords.done
                        prominent: true
                        onClicked: sheet.defaultAction()
                    }
                }

                ShortcutGroups {
                    objectName: "shortcutGroups"
                    Layout.fillWidth: true
                    model: help.shortcutGroups
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.hairline
                }

                ColumnLayout {
                    objectName: "globalShortcut"
                    Layout.fillWidth: true
                    spacing: 6
                    Line {
                        text: HelpWords.fromAnyApp
                        font.pixelSize: Theme.headline
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    RowLayout {
                        visible: help.globalKeys.length > 0
                        Layout.fillWidth: true
                        spacing: 8
                        Text {
                            objectName: "globalShortcutKeys"
                            Layout.preferredWidth: 116
                            text: help.globalKeys
                            textFormat: Text.PlainText
                            font.family: Theme.monoFont
                            font.pixelSize: Theme.callout
                            color: Theme.text
                        }
                        Line {
                            objectName: "globalShortcutMeaning"
                            text: help.globalMeaning
                        }
                    }
                    Line {
                        objectName: "noGlobalShortcut"
                        visible: help.globalKeys.length === 0
                        text: HelpWords.noGlobalShortcut
                        color: Theme.secondaryText
                    }
                    DialogButton {
                        objectName: "chooseGlobalShortcut"
                        visible: help.globalKeys.length === 0
                        text: HelpWords.chooseGlobalShortcut
                        onClicked: {
                            sheet.close()
                            help.openSettings()
                        }
                    }
                    Line {
                        visible: help.globalKeys.length === 0
                        text: HelpWords.whereToChoose
                        font.pixelSize: Theme.caption
                        color: Theme.secondaryText
                    }
                }
            }
        }
    }
}
