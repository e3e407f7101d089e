pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Orvik
import Orvik.Library

// The one sheet of the Library job: while the job works, its progress with Cancel; once it proposes page
// changes, the review of them, section by section, with "Discard All" (Escape) and "Save N Pages"
// (Return). Closing it any other way cancels the job, through the sheet registry. Nothing is
// written before the save button is pressed.
Popup {
    id: sheet
    required property ContentView view

    readonly property bool up: Sheets.holds(Sheets.up, "kbJob")
    readonly property bool reviewing: rules.job === "review"
    onUpChanged: up ? open() : close()
    Component.onCompleted: if (up) open()
    onOpened: focusFirst()
    onReviewingChanged: if (opened) focusFirst()
    onClosed: Sheets.closeSheet("kbJob")

    function focusFirst() {
        if (!reviewing) cancelButton.forceActiveFocus()
        else if (saveButton.enabled) saveButton.forceActiveFocus()
        else discardButton.forceActiveFocus()
    }
    function save() { if (rules.tickedCount > 0) rules.save() }

    // Keeps the focused control of the review in view as Tab moves through the cards.
    function reveal(item) {
        if (!item || !reviewing) return
        const flick = scroller.contentItem
        let ancestor = item
        while (ancestor && ancestor !== flick) ancestor = ancestor.parent
        if (!ancestor) return
        const at = item.mapToItem(flick.contentItem, 0, 0)
        if (at.y < flick.contentY) flick.contentY = Math.max(0, at.y - 8)
        else if (at.y + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, at.y + item.height - flick.height + 8)
    }

    KBReviewView {
        id: rules
        model: LibraryState
    }

    objectName: "kbJobSheet"
    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    padding: reviewing ? 20 : 30
    width: reviewing ? Math.min(640, parent.width - 24) : 420
    height: reviewing ? Math.min(540, parent.height - 16) : implicitHeight
    focus: true

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.28) }

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.color: Theme.hairline
    }

    component Secondary: Text {
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.secondaryText
    }

    contentItem: Item {
        id: body
        implicitHeight: sheet.reviewing ? 0 : progressView.implicitHeight
        Keys.onReturnPressed: if (sheet.reviewing) sheet.save()
        Keys.onEnterPressed: if (sheet.reviewing) sheet.save()

        Connections {
            target: body.Window.window
            enabled: sheet.opened
            function onActiveFocusItemChanged() { sheet.reveal(body.Window.window.activeFocusItem) }
        }

        // ---- The job at work ----
        ColumnLayout {
            id: progressView
            visible: !sheet.reviewing
            width: parent.width
            spacing: 14
            BusyIndicator {
                running: progressView.visible
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                objectName: "kbJobProgress"
                text: rules.progress
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
                font.family: Theme.uiFont
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Secondary {
                objectName: "kbJobDetail"
                text: rules.detail
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            DialogButton {
                id: cancelButton
                objectName: "kbJobSheetCancel"
                text: ReviewWords.cancel
                minimumWidth: 80
                Layout.alignment: Qt.AlignHCenter
                onClicked: rules.cancel()
            }
        }

        // ---- The review ----
        ColumnLayout {
            visible: sheet.reviewing
            anchors.fill: parent
            spacing: 12

            Text {
                text: ReviewWords.reviewTitle
                textFormat: Text.PlainText
                font.family: Theme.titleFont
                font.weight: Font.Bold
                font.pixelSize: Theme.title2
                color: Theme.text
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Secondary {
                objectName: "reviewHeader"
                text: rules.header
                Layout.fillWidth: true
            }
            RowLayout {
                visible: rules.cloudNote.length > 0
                Layout.fillWidth: true
                spacing: 6
                Icon { name: "cloud"; size: 12; color: Theme.secondaryText; Layout.alignment: Qt.AlignTop }
                Text {
                    objectName: "reviewCloudNote"
                    text: rules.cloudNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
            }

            ScrollView {
                id: scroller
                objectName: "reviewScroller"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: Math.min(260, sheet.height / 2)
                clip: true
                contentWidth: availableWidth
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn

                Column {
                    width: scroller.availableWidth - 14
                    spacing: 10
                    Repeater {
                        model: rules.rows
                        delegate: DelegateChooser {
                            role: "kind"
                            DelegateChoice {
                                roleValue: ReviewRows.Section
                                RowLayout {
                                    required property string text
                                    width: parent ? parent.width : 0
                                    spacing: 6
                                    Icon { name: "folder.fill"; size: 14; color: Theme.blue }
                                    Text {
                                        text: parent.text
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        Layout.fillWidth: true
                                        font.family: Theme.uiFont
                                        font.pixelSize: Theme.headline
                                        font.weight: Font.DemiBold
                                        color: Theme.text
                                        Accessible.role: Accessible.Heading
                                        Accessible.name: text
                                    }
                                }
                            }
                            DelegateChoice {
                                roleValue: ReviewRows.Change
                                ChangeCard { review: rules }
                            }
                            DelegateChoice {
                                roleValue: ReviewRows.Discarded
                                Column {
                                    id: discarded
                                    required property string text
                                    required property var lines
                                    property bool open: false
                                    width: parent ? parent.width : 0
                                    spacing: 4
                                    AbstractButton {
                                        id: disclosure
                                        objectName: "discardedToggle"
                                        width: parent.width
                                        implicitHeight: disclosureRow.implicitHeight + 4
                                        onClicked: discarded.open = !discarded.open
                                        Keys.onSpacePressed: discarded.open = !discarded.open
                                        Accessible.role: Accessible.Button
                                        Accessible.name: discarded.text
                                        contentItem: Row {
                                            id: disclosureRow
                                            spacing: 4
                                            Icon {
                                                name: discarded.open ? "chevron.down" : "chevron.right"
                                                size: 11
                                                anchors.verticalCenter: parent.verticalCenter
                                            }
                                            Text {
                                                text: discarded.text
                                                textFormat: Text.PlainText
                                                font.family: Theme.uiFont
                                                font.pixelSize: Theme.callout
                                                color: Theme.text
                                            }
                                        }
                                        background: Rectangle {
                                            color: "transparent"
                                            radius: 4
                                            border.color: disclosure.visualFocus ? Theme.accent : "transparent"
                                        }
                                    }
                                    Repeater {
                                        model: discarded.open ? discarded.lines : []
                                        Text {
                                            required property string modelData
                                            x: 16
                                            width: discarded.width - 16
                                            text: modelData
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            font.family: Theme.uiFont
                                            font.pixelSize: Theme.caption
                                            color: Theme.secondaryText
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                DialogButton {
                    id: discardButton
                    objectName: "reviewDiscardAll"
                    text: ReviewWords.discardAll
                    minimumWidth: 100
                    onClicked: rules.cancel()
                }
                Item { Layout.fillWidth: true }
                DialogButton {
                    id: saveButton
                    objectName: "reviewSave"
                    text: rules.saveLabel
                    prominent: enabled
                    enabled: rules.tickedCount > 0
                    minimumWidth: 120
                    onClicked: sheet.save()
                }
            }
        }
    }
}
