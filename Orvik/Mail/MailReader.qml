pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Mail

// The mail page's reader: the open mail's whole thread, oldest first, the line while the person writes an
// answer, the reply field (Ctrl+Return sends), and the mail's buttons. With no mail open, a hint.
Item {
    id: reader
    required property MailPageView view
    // Ctrl+Return sends only while no sheet is over the page.
    property bool shortcutsOn: true

    ColumnLayout {
        objectName: "mailReaderEmpty"
        visible: !reader.view.reading
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 8
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "envelope"
            size: 30
            color: Theme.secondaryText
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: MailWords.readerTitle
            textFormat: Text.PlainText
            font.family: Theme.titleFont
            font.weight: Theme.titleWeight
            font.pixelSize: 24
            color: Theme.text
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: MailWords.readerHint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
    }

    Shortcut {
        objectName: "mailSendReplyShortcut"
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: reader.shortcutsOn && reader.view.reading && reader.view.canReply && reader.view.canSendReply
        onActivated: reader.view.sendReply()
    }

    KeyScrollView {
        id: scroll
        objectName: "mailReader"
        visible: reader.view.reading
        anchors.fill: parent
        contentWidth: availableWidth
        Accessible.name: reader.view.subject

        ColumnLayout {
            width: Math.min(scroll.availableWidth - 48, 720)
            x: 24
            spacing: 14

            Item { implicitHeight: 10 }
            TextEdit {
                objectName: "mailSubject"
                Layout.fillWidth: true
                text: reader.view.subject
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.family: Theme.titleFont
                font.weight: Theme.titleWeight
                font.pixelSize: 24
                color: Theme.text
                selectionColor: Theme.selection
                selectedTextColor: Theme.text
            }

            Repeater {
                model: reader.view.thread
                delegate: Rectangle {
                    id: card
                    required property int index
                    required property string key
                    required property string sender
                    required property string when
                    required property string body
                    objectName: "mailCard_" + index
                    Layout.fillWidth: true
                    implicitHeight: cardColumn.implicitHeight + 24
                    radius: 10
                    color: key === reader.view.selectedKey
                           ? Qt.rgba(Theme.selection.r, Theme.selection.g, Theme.selection.b, 0.5) : Theme.card
                    ColumnLayout {
                        id: cardColumn
                        x: 12
                        y: 12
                        width: card.width - 24
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            Text {
                                objectName: "mailCardSender"
                                Layout.fillWidth: true
                                text: card.sender
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: Theme.uiFont
                                font.pixelSize: Theme.callout
                                font.weight: Font.DemiBold
                                color: Theme.text
                            }
                            Text {
                                text: card.when
                                textFormat: Text.PlainText
                                font.family: Theme.uiFont
                                font.pixelSize: Theme.caption
                                color: Theme.secondaryText
                            }
                        }
                        TextEdit {
                            objectName: "mailCardBody"
                            Layout.fillWidth: true
                            text: card.body
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            font.family: Theme.readingFont
                            font.pixelSize: Theme.readingSize
                            color: Theme.text
                            selectionColor: Theme.selection
                            selectedTextColor: Theme.text
                        }
                    }
                }
            }

            RowLayout {
                objectName: "mailWaiting"
                visible: reader.view.waitingLine !== ""
                spacing: 8
                BusyIndicator {
                    running: parent.visible
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                }
                Text {
                    objectName: "mailWaitingLine"
                    text: reader.view.waitingLine
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
            }

            ColumnLayout {
                visible: reader.view.canReply
                Layout.fillWidth: true
                spacing: 6
                ScrollView {
                    contentWidth: availableWidth
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(80, Math.min(replyField.implicitHeight, 240))
                    PlainTextArea {
                        id: replyField
                        objectName: "mailReplyField"
                        wrapMode: TextEdit.Wrap
                        padding: 4
                        Accessible.name: MailWords.reply
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.body
                        color: Theme.text
                        text: reader.view.replyText
                        onTextChanged: if (text !== reader.view.replyText) reader.view.replyText = text
                        background: Rectangle {
                            radius: 8
                            color: Theme.background
                            border.color: replyField.activeFocus ? Theme.accent : Theme.hairline
                            border.width: replyField.activeFocus ? 1.5 : 1
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    DialogButton {
                        objectName: "mailSendReply"
                        // A prominent button that cannot be pressed is faded.
                        opacity: enabled ? 1 : 0.5
                        prominent: true
                        enabled: reader.view.canSendReply
                        text: MailWords.sendReply
                        onClicked: reader.view.sendReply()
                    }
                }
            }

            // The mail's buttons wrap where the reader is narrow.
            Flow {
                Layout.fillWidth: true
                spacing: 8
                DialogButton {
                    objectName: "mailToDo"
                    text: MailWords.toDo
                    onClicked: reader.view.findTodos()
                }
                DialogButton {
                    objectName: "mailCalendar"
                    text: MailWords.calendar
                    onClicked: reader.view.findDates()
                }
                DialogButton {
                    objectName: "mailArchiveOpen"
                    text: MailWords.archive
                    onClicked: reader.view.move("", 2)
                }
                DialogButton {
                    objectName: "mailTrashOpen"
                    destructive: true
                    text: MailWords.moveToTrash
                    onClicked: reader.view.move("", 3)
                }
            }
            Item { implicitHeight: 10 }
        }
    }
}
