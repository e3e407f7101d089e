import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Privacy

// The page of a selected chat that is locked and sealed: nothing of the chat shows. Its password (or,
// after "I forgot my password", its recovery code) opens it; it can also be deleted after the main
// window's confirmation.
Rectangle {
    id: page
    objectName: "lockedChatPage"
    color: Theme.background

    readonly property LockedChatForm rules: LockedChatForm {
        model: LocksState
        onOpened: secret.clear()
        onOtherChat: secret.clear()
    }
    // The field takes the recovery code instead of the password.
    property bool useRecovery: false

    function open() {
        rules.open(secret.text, useRecovery)
    }

    Component.onCompleted: secret.forceActiveFocus()

    component Link: Button {
        id: link
        property color tint: Theme.accent
        property int pixelSize: Theme.callout
        flat: true
        padding: 2
        Accessible.name: text
        contentItem: Text {
            text: link.text
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: link.pixelSize
            font.underline: link.hovered || link.visualFocus
            color: link.tint
            horizontalAlignment: Text.AlignHCenter
        }
        background: Rectangle {
            radius: 4
            color: "transparent"
            border.color: link.visualFocus ? Theme.accent : "transparent"
            border.width: 1.5
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 16

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "lock.fill"
            size: 34
            color: Theme.secondaryText
        }
        Text {
            objectName: "lockedTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: PrivacyWords.lockedTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.titleFont
            font.weight: Theme.titleWeight
            font.pixelSize: 24
            color: Theme.text
            Accessible.role: Accessible.Heading
        }
        Text {
            objectName: "lockedHint"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.useRecovery ? PrivacyWords.lockedByCode : PrivacyWords.lockedByPassword
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
        SecretField {
            id: secret
            objectName: "lockedSecret"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 300
            revealed: page.useRecovery
            placeholderText: page.useRecovery ? PrivacyWords.recoveryCode : PrivacyWords.password
            // Return opens, also while the button is disabled; an empty field starts nothing.
            onAccepted: page.open()
        }
        Text {
            objectName: "lockedError"
            visible: page.rules.error !== ""
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.rules.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.warning
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            BusyIndicator {
                visible: page.rules.busy
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            DialogButton {
                objectName: "lockedOpen"
                text: PrivacyWords.open
                prominent: true
                enabled: secret.text !== "" && !page.rules.busy
                opacity: enabled ? 1 : 0.45
                onClicked: page.open()
                Keys.onReturnPressed: page.open()
                Keys.onEnterPressed: page.open()
            }
        }
        Link {
            objectName: "lockedSwitch"
            Layout.alignment: Qt.AlignHCenter
            text: page.useRecovery ? PrivacyWords.usePassword : PrivacyWords.forgot
            onClicked: {
                page.useRecovery = !page.useRecovery
                secret.clear()
                page.rules.clearError()
                secret.forceActiveFocus()
            }
        }
        Link {
            objectName: "lockedDelete"
            Layout.alignment: Qt.AlignHCenter
            text: PrivacyWords.deleteChat
            tint: Theme.warning
            pixelSize: Theme.caption
            Accessible.description: PrivacyWords.deleteTip
            ToolTip.visible: hovered || visualFocus
            ToolTip.delay: 500
            ToolTip.text: PrivacyWords.deleteTip
            onClicked: page.rules.requestDelete()
        }
    }
}
