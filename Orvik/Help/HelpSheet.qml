import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Help

// The help sheet: fifteen topics, then every keyboard shortcut, in one scrolling column under a header
// with "Take the tour" and "Done". Return closes it; the arrows and page keys scroll it.
HelpPopup {
    id: sheet
    name: "help"
    width: 560
    height: Math.min(620, (parent ? parent.height : 660) - 40)
    padding: 0

    initialFocus: doneButton
    // "Take the tour" was pressed: the tour starts as the sheet closes.
    property bool tourNext: false
    onClosed: {
        if (!tourNext) return
        tourNext = false
        HelpState.startTour()
    }
    onOpened: scroll.contentItem.contentY = 0

    HelpView {
        id: help
        model: HelpState
    }

    KeyScroller {
        id: keys
        flickable: scroll.contentItem as Flickable
    }

    contentItem: FocusScope {
        Keys.onReturnPressed: sheet.defaultAction()
        Keys.onEnterPressed: sheet.defaultAction()
        Keys.onPressed: event => keys.handle(event)

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 20
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: HelpWords.helpTitle
                    textFormat: Text.PlainText
                    font.family: Theme.titleFont
                    font.pixelSize: Theme.title2
                    font.weight: Font.Bold
                    color: Theme.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                // The tour comes up once the sheet has gone and given the keys back.
                DialogButton {
                    objectName: "helpTakeTour"
                    text: HelpWords.takeTour
                    onClicked: {
                        sheet.tourNext = true
                        sheet.close()
                    }
                }
                DialogButton {
                    id: doneButton
                    objectName: "helpDone"
                    text: HelpWords.done
                    prominent: true
                    onClicked: sheet.defaultAction()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.hairline
            }

            KeyScrollView {
                id: scroll
                objectName: "helpScroll"
                Accessible.name: HelpWords.helpTitle
                Layout.fillWidth: true
                Layout.fillHeight: true
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                contentWidth: availableWidth
                contentHeight: entries.implicitHeight + 40

                ColumnLayout {
                    id: entries
                    x: 20
                    y: 20
                    width: scroll.availableWidth - 40
                    spacing: 22

                    Repeater {
                        model: help.topics
                        ColumnLayout {
                            id: topic
                            required property var modelData
                            objectName: "helpTopic_" + modelData.id
                            Layout.fillWidth: true
                            spacing: 6
                            RowLayout {
                                spacing: 6
                                Icon { name: topic.modelData.symbol; color: Theme.accent; size: 15 }
                                Text {
                                    text: topic.modelData.title
                                    textFormat: Text.PlainText
                                    font.family: Theme.uiFont
                                    font.pixelSize: Theme.headline
                                    font.weight: Font.DemiBold
                                    color: Theme.text
                                    Accessible.role: Accessible.Heading
                                    Accessible.name: text
                                }
                            }
                            Repeater {
                                model: topic.modelData.steps
                                Text {
                                    required property string modelData
                                    Layout.fillWidth: true
                                    text: modelData
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.family: Theme.uiFont
                                    font.pixelSize: Theme.callout
                                    color: Theme.text
                                    Accessible.role: Accessible.Paragraph
                                    Accessible.name: text
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        objectName: "helpShortcuts"
                        Layout.fillWidth: true
                        spacing: 10
                        RowLayout {
                            spacing: 6
                            Icon { name: "keyboard"; color: Theme.accent; size: 15 }
                            Text {
                                text: HelpWords.keyboardShortcuts
                                textFormat: Text.PlainText
                                font.family: Theme.uiFont
                                font.pixelSize: Theme.headline
                                font.weight: Font.DemiBold
                                color: Theme.text
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                        }
                        ShortcutGroups {
                            Layout.fillWidth: true
                            model: help.shortcutGroups
                            titleSize: Theme.subheadline
                            groupSpacing: 10
                        }
                    }
                }
            }
        }
    }
}
