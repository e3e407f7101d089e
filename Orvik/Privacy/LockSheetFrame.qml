import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Privacy

// A lock sheet over the main window: up while its form says so, a title, the sheet's own items, the lock
// operations' error line and the button row (Cancel on the left, the busy sign and the confirming button
// on the right). Escape and Cancel cancel unless the sheet is not `cancellable`; Return confirms when the
// confirming button is enabled.
Popup {
    id: sheet
    // The sheet's LockForm.
    required property LockForm form
    property string title
    property string symbol: ""
    property real gap: 12
    property string busyText: ""
    property string confirmText
    property string confirmName
    property bool confirmEnabled: false
    property bool cancellable: true
    property bool showsError: true
    default property alias content: body.data
    signal confirmed()
    // The sheet closed, however: what was typed goes.
    signal dismissed()

    readonly property bool up: form.shown
    onUpChanged: up ? open() : close()
    Component.onCompleted: if (up) open()
    // Closed while the form is still up: Escape, which cancels.
    onClosed: {
        if (form.shown && cancellable)
            form.cancel()
        dismissed()
    }

    anchors.centerIn: parent
    modal: true
    dim: true
    closePolicy: cancellable ? Popup.CloseOnEscape : Popup.NoAutoClose
    padding: 22
    focus: true

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.28) }

    background: Rectangle {
        radius: 12
        color: Theme.background
        border.color: Theme.hairline
    }

    function confirm() {
        if (sheet.confirmEnabled)
            sheet.confirmed()
    }

    contentItem: ColumnLayout {
        spacing: sheet.gap
        Keys.onReturnPressed: sheet.confirm()
        Keys.onEnterPressed: sheet.confirm()

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Icon {
                visible: sheet.symbol !== ""
                name: sheet.symbol
                size: Theme.title2
                color: Theme.text
            }
            Text {
                objectName: sheet.objectName + "Title"
                Layout.fillWidth: true
                text: sheet.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.title2
                font.bold: true
                color: Theme.text
                Accessible.role: Accessible.Heading
            }
        }

        ColumnLayout {
            id: body
            spacing: sheet.gap
            Layout.fillWidth: true
        }

        Text {
            objectName: sheet.objectName + "Error"
            visible: sheet.showsError && sheet.form.error !== ""
            Layout.fillWidth: true
            text: sheet.form.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.warning
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            DialogButton {
                objectName: sheet.objectName + "Cancel"
                visible: sheet.cancellable
                text: PrivacyWords.cancel
                onClicked: sheet.form.cancel()
            }
            Item { Layout.fillWidth: true }
            BusyIndicator {
                objectName: sheet.objectName + "Busy"
                visible: sheet.form.busy && sheet.cancellable
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            Text {
                visible: sheet.form.busy && sheet.cancellable && sheet.busyText !== ""
                text: sheet.busyText
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.caption
                color: Theme.secondaryText
            }
            DialogButton {
                objectName: sheet.confirmName
                text: sheet.confirmText
                prominent: true
                enabled: sheet.confirmEnabled
                opacity: enabled ? 1 : 0.45
                onClicked: sheet.confirm()
            }
        }
    }
}
