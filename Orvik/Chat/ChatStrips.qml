pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Chat

// The strips between the header and the messages, each only while it has something to say: how the chat
// is protected and uses the Library, the running voice conversation, and the wake-phrase listener.
ColumnLayout {
    id: strips
    objectName: "chatStrips"
    spacing: 0

    ChatStripsView {
        id: rules
        model: ChatScreenState
    }

    component HideButton: ToolButton {
        id: hide
        property string help
        implicitWidth: 20
        implicitHeight: 20
        Accessible.name: help
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: help
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                name: "xmark"
                size: 12
            }
        }
        background: Rectangle {
            radius: 4
            color: "transparent"
            border.color: hide.visualFocus ? Theme.accent : "transparent"
        }
    }
    // A strip's place: the strip is made the first time it has something to say, which most chats never do.
    component Strip: Item {
        Layout.fillWidth: true
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
    }
    component StripText: Text {
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        color: Theme.secondaryText
    }

    Strip {
        id: modeStripPlace
        visible: rules.modeStrip.shows
        MadeOnDemand {
            host: modeStripPlace
            wanted: rules.modeStrip.shows
            Rectangle {
                objectName: "modeStrip"
                width: parent.width
                implicitHeight: modeRows.implicitHeight + 14
                color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.6)
                ColumnLayout {
                    id: modeRows
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.leftMargin: 24
                    anchors.rightMargin: 24
                    anchors.topMargin: 7
                    spacing: 3
                    StripText {
                        objectName: "privateRow"
                        visible: rules.modeStrip.privateRow
                        text: rules.modeStrip.privateText
                    }
                    RowLayout {
                        visible: rules.modeStrip.tip !== ""
                        StripText {
                            objectName: "tipRow"
                            Layout.alignment: Qt.AlignTop
                            text: rules.modeStrip.tip
                        }
                        HideButton {
                            objectName: "hideTip"
                            Layout.alignment: Qt.AlignTop
                            help: ChatWords.hideTip
                            onClicked: rules.hideTip()
                        }
                    }
                    StripText {
                        objectName: "incognitoRow"
                        visible: rules.modeStrip.incognitoRow
                        text: rules.modeStrip.incognitoText
                    }
                }
            }
        }
    }

    Strip {
        id: voiceStripPlace
        visible: rules.voiceStrip.shows
        MadeOnDemand {
            host: voiceStripPlace
            wanted: rules.voiceStrip.shows
            Rectangle {
                objectName: "voiceStrip"
                width: parent.width
                implicitHeight: voiceRow.implicitHeight + 16
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
                RowLayout {
                    id: voiceRow
                    anchors.fill: parent
                    anchors.leftMargin: 24
                    anchors.rightMargin: 24
                    anchors.topMargin: 8
                    anchors.bottomMargin: 8
                    spacing: 10
                    Text {
                        Layout.fillWidth: true
                        text: rules.voiceStrip.text || ""
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.callout
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                    Button {
                        objectName: "voiceStop"
                        text: ChatWords.stop
                        font.pixelSize: Theme.caption
                        onClicked: rules.stopVoice()
                    }
                }
            }
        }
    }

    Strip {
        id: wakeStripPlace
        visible: rules.wakeStrip.shows
        MadeOnDemand {
            host: wakeStripPlace
            wanted: rules.wakeStrip.shows
            Rectangle {
                objectName: "wakeStrip"
                width: parent.width
                implicitHeight: wakeRow.implicitHeight + 12
                color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, 0.6)
                RowLayout {
                    id: wakeRow
                    anchors.fill: parent
                    anchors.leftMargin: 24
                    anchors.rightMargin: 24
                    anchors.topMargin: 6
                    anchors.bottomMargin: 6
                    spacing: 10
                    StripText {
                        objectName: "wakeText"
                        text: rules.wakeStrip.text || ""
                    }
                    PlainButton {
                        objectName: "wakeMute"
                        text: rules.wakeStrip.button || ""
                        font.pixelSize: Theme.caption
                        padding: 3
                        onClicked: rules.toggleMute()
                    }
                    HideButton {
                        objectName: "hideWake"
                        help: ChatWords.hideNotice
                        onClicked: rules.hideWakeNotice()
                    }
                }
            }
        }
    }
}
