import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Orvik
import Orvik.Library

// The search index sheet: what search can see. Per Library section its page count and the files it left
// out with the reason, then the searchable conversations and those left out on purpose. It reads the
// Library again when it opens and on "Look again"; "Done" (Return) and Escape close it.
Popup {
    id: sheet
    required property ContentView view

    readonly property bool up: Sheets.holds(Sheets.up, "indexHealth")
    onUpChanged: up ? open() : close()
    Component.onCompleted: if (up) open()
    onOpened: {
        rules.lookAgain()
        list.positionViewAtBeginning()
        doneButton.forceActiveFocus()
    }
    onClosed: Sheets.closeSheet("indexHealth")

    IndexHealthView {
        id: rules
        model: LibraryState
    }

    objectName: "indexHealthSheet"
    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    width: Math.min(560, parent.width - 24)
    height: Math.min(520, parent.height - 16)
    focus: true

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.28) }

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.color: Theme.hairline
    }

    component Line: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.text
    }

    contentItem: FocusScope {
        Keys.onReturnPressed: sheet.close()
        Keys.onEnterPressed: sheet.close()
        // The list scrolls from the keyboard wherever the focus is.
        Keys.onPressed: event => {
            const step = event.key === Qt.Key_Down ? 40 : event.key === Qt.Key_Up ? -40
                       : event.key === Qt.Key_PageDown ? list.height - 40
                       : event.key === Qt.Key_PageUp ? 40 - list.height : 0
            if (step === 0) return
            list.contentY = Math.max(list.originY,
                                     Math.min(list.contentY + step, list.originY + list.contentHeight - list.height))
            event.accepted = true
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 20
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: LibraryHomeWords.indexTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.titleFont
                    font.pixelSize: Theme.title2
                    font.weight: Font.Bold
                    color: Theme.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                DialogButton {
                    objectName: "lookAgain"
                    text: LibraryHomeWords.lookAgain
                    onClicked: rules.lookAgain()
                }
                DialogButton {
                    id: doneButton
                    objectName: "indexHealthDone"
                    text: LibraryHomeWords.done
                    prominent: true
                    onClicked: sheet.close()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.hairline
            }

            // A Library can leave out thousands of files: one list, made as it scrolls.
            ListView {
                id: list
                objectName: "indexHealthRows"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: rules.rows
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                header: Item {
                    width: ListView.view ? ListView.view.width : 0
                    height: explanation.implicitHeight + 20
                    Line {
                        id: explanation
                        x: 20
                        y: 20
                        width: parent.width - 40
                        text: LibraryHomeWords.indexExplanation
                        color: Theme.secondaryText
                    }
                }
                footer: Item { width: ListView.view ? ListView.view.width : 0; height: 20 }

                delegate: DelegateChooser {
                    role: "kind"
                    DelegateChoice {
                        roleValue: IndexHealthRows.SectionHeading
                        Block {
                            id: sectionBlock
                            gap: 18
                            RowLayout {
                                width: parent.width
                                spacing: 6
                                Icon { name: "books.vertical"; size: 16; color: Theme.text }
                                Line {
                                    Layout.fillWidth: true
                                    text: sectionBlock.text
                                    font.pixelSize: Theme.headline
                                    font.weight: Font.DemiBold
                                    Accessible.role: Accessible.Heading
                                    Accessible.name: text
                                }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: IndexHealthRows.NotRead
                        Block {
                            Line {
                                width: parent.width
                                text: LibraryHomeWords.notRead
                                color: Theme.warning
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: IndexHealthRows.Pages
                        Block {
                            id: pagesBlock
                            Line {
                                objectName: "pagesSearchable"
                                width: parent.width
                                text: pagesBlock.text
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: IndexHealthRows.NoneLeftOut
                        Block {
                            RowLayout {
                                width: parent.width
                                spacing: 6
                                Icon { name: "checkmark.circle"; size: 14; color: Theme.secondaryText }
                                Line {
                                    Layout.fillWidth: true
                                    text: LibraryHomeWords.noneLeftOut
                                    color: Theme.secondaryText
                                }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: IndexHealthRows.LeftOut
                        Block {
                            id: leftOutBlock
                            RowLayout {
                                width: parent.width
                                spacing: 6
                                Icon { name: "exclamationmark.triangle.fill"; size: 14; color: Theme.warning }
                                Line {
                                    objectName: "filesLeftOut"
                                    Layout.fillWidth: true
                                    text: leftOutBlock.text
                                    font.weight: Font.DemiBold
                                    color: Theme.warning
                                }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: IndexHealthRows.SkippedFile
                        Block {
                            id: skippedBlock
                            Column {
                                x: 22
                                width: parent.width - 22
                                spacing: 1
                                Line {
                                    objectName: "skippedPath"
                                    width: parent.width
                                    text: skippedBlock.text
                                    font.family: Theme.monoFont
                                    font.pixelSize: Theme.caption
                                }
                                Line {
                                    objectName: "skippedReason"
                                    width: parent.width
                                    text: skippedBlock.detail
                                    font.pixelSize: Theme.caption
                                    color: Theme.secondaryText
                                }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: IndexHealthRows.ConversationsHeading
                        Block {
                            gap: 18
                            RowLayout {
                                width: parent.width
                                spacing: 6
                                Icon { name: "bubble.left.and.bubble.right"; size: 16; color: Theme.text }
                                Line {
                                    Layout.fillWidth: true
                                    text: LibraryHomeWords.conversations
                                    font.pixelSize: Theme.headline
                                    font.weight: Font.DemiBold
                                    Accessible.role: Accessible.Heading
                                    Accessible.name: text
                                }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: IndexHealthRows.Conversations
                        Block {
                            id: conversationsBlock
                            Line {
                                objectName: "conversationsLine"
                                width: parent.width
                                text: conversationsBlock.text
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: IndexHealthRows.LastRebuilt
                        Block {
                            id: rebuiltBlock
                            gap: 18
                            Line {
                                objectName: "lastRebuilt"
                                width: parent.width
                                text: rebuiltBlock.text
                                font.pixelSize: Theme.caption
                                color: Theme.secondaryText
                            }
                        }
                    }
                }
            }
        }
    }

    // One line of the list, inset 20 points, `gap` points below the line before it, with the row's text and
    // detail.
    component Block: Item {
        id: block
        required property string text
        required property string detail
        property real gap: 4
        default property alias content: inner.data
        width: ListView.view ? ListView.view.width : 0
        height: inner.childrenRect.height + gap
        Item {
            id: inner
            x: 20
            y: block.gap
            width: block.width - 40
            height: childrenRect.height
        }
    }
}
