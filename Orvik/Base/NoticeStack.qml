import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik

// A window's notices (between a chat's messages and its composer, or under a page): one row per line that
// has something to say, stacked without gaps; with nothing to say they take no room.
ColumnLayout {
    id: stack
    objectName: "notices"
    spacing: 0
    // A notice came: its words, for a screen reader to say once.
    signal appeared(string text)

    NoticesView {
        id: notices
        model: NoticeBanner
        onAppeared: (text) => stack.appeared(text)
    }

    Repeater {
        model: notices.rows
        delegate: Rectangle {
            id: row
            required property string kind
            required property string symbol
            required property string tint
            required property string text
            required property var actions
            readonly property color tintColor: tint === "green" ? Theme.green
                                             : tint === "blue" ? Theme.blue
                                             : tint === "accent" ? Theme.accent : Theme.warning
            objectName: "notice_" + kind
            // A screen reader speaks a notice as an alert when it appears.
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            Layout.fillWidth: true
            implicitHeight: line.implicitHeight + 20
            color: Qt.rgba(tintColor.r, tintColor.g, tintColor.b, 0.12)

            RowLayout {
                id: line
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                anchors.topMargin: 10
                spacing: 10

                Icon {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                    name: row.symbol
                    color: row.tintColor
                    size: 14
                }
                TextEdit {
                    objectName: "noticeText"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    text: row.text
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.callout
                    color: Theme.text
                    selectionColor: Theme.selection
                    selectedTextColor: Theme.text
                }
                Repeater {
                    model: row.actions
                    delegate: PlainButton {
                        required property string modelData
                        required property int index
                        objectName: "noticeAction"
                        Layout.alignment: Qt.AlignTop
                        text: modelData
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.callout
                        onClicked: notices.act(row.kind, index)
                    }
                }
                ToolButton {
                    objectName: "noticeClose"
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 22
                    implicitHeight: 22
                    Accessible.name: ChatWords.close
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: "xmark"
                            size: 12
                        }
                    }
                    background: Rectangle {
                        radius: 4
                        color: parent.hovered ? Theme.selection : "transparent"
                        border.color: parent.visualFocus ? Theme.accent : "transparent"
                    }
                    onClicked: notices.dismiss(row.kind)
                }
            }
        }
    }
}
