import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Privacy

// Puts a password lock on one chat: the password twice, whether to hide the chat too, then the chat's
// recovery code, shown once, until the user says it is saved. Which face shows is the model's: the code
// shows once this chat is locked.
LockSheetFrame {
    id: sheet
    objectName: "lockChatSheet"
    form: LockChatForm { id: rules; model: LocksState }

    readonly property bool recovery: rules.recoveryCode !== ""

    width: 500
    gap: 14
    title: recovery ? PrivacyWords.recoveryTitle : PrivacyWords.lockTitle
    symbol: recovery ? "key.fill" : ""
    busyText: PrivacyWords.locking
    confirmText: recovery ? PrivacyWords.done : PrivacyWords.lockChat
    confirmName: recovery ? "lockDone" : "lockConfirm"
    confirmEnabled: recovery ? saved.checked : !rules.busy && rules.canLock(password.text, again.text)
    cancellable: !recovery
    showsError: !recovery
    onConfirmed: recovery ? rules.done(hide.checked) : rules.lock(password.text, again.text, hide.checked)

    // Every opening starts empty; nothing typed outlives the sheet.
    onAboutToShow: {
        password.clear()
        again.clear()
        hide.checked = false
        saved.checked = false
        if (!recovery)
            password.forceActiveFocus()
    }
    onDismissed: {
        password.clear()
        again.clear()
    }
    // The code arrives: the box takes the focus, so Space ticks it and Return then closes.
    onRecoveryChanged: if (recovery) saved.forceActiveFocus()

    component Note: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        color: Theme.secondaryText
    }
    component Warning: RowLayout {
        property alias text: line.text
        property bool symbol: true
        Layout.fillWidth: true
        spacing: 6
        Icon { visible: parent.symbol; name: "exclamationmark.triangle.fill"; size: Theme.callout; color: Theme.warning }
        Text {
            id: line
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.warning
        }
    }
    component Box: CheckBox {
        id: box
        padding: 0
        spacing: 8
        Accessible.name: text
        indicator: Rectangle {
            implicitWidth: 16
            implicitHeight: 16
            x: box.leftPadding
            y: (box.height - height) / 2
            radius: 4
            color: box.checked ? Theme.accent : Theme.card
            border.color: box.visualFocus ? Theme.accent : Theme.edge
            border.width: box.visualFocus ? 2 : 1
            Icon { anchors.centerIn: parent; visible: box.checked; name: "checkmark"; size: 11; color: Theme.accentText }
        }
        contentItem: Text {
            leftPadding: box.indicator.width + box.spacing
            text: box.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.body
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
        }
    }

    // The form.
    Text {
        visible: !sheet.recovery
        Layout.fillWidth: true
        text: PrivacyWords.lockIntro
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.secondaryText
    }
    SecretField {
        id: password
        objectName: "lockPassword"
        visible: !sheet.recovery
        Layout.fillWidth: true
        placeholderText: PrivacyWords.newPassword
    }
    SecretField {
        id: again
        objectName: "lockAgain"
        visible: !sheet.recovery
        Layout.fillWidth: true
        placeholderText: PrivacyWords.again
    }
    Warning {
        objectName: "lockMismatch"
        visible: !sheet.recovery && rules.mismatch(password.text, again.text)
        text: PrivacyWords.mismatch
    }
    Warning {
        objectName: "lockProblem"
        readonly property string sentence: rules.problem(password.text)
        visible: !sheet.recovery && sentence !== ""
        symbol: false
        text: sentence
    }
    // Return on a box confirms the sheet, as everywhere in it. Desktops whose buttons take Return as a
    // press would tick or untick the box instead; a shortcut is matched before the box sees the key.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.opened && (hide.activeFocus || saved.activeFocus)
        onActivated: sheet.confirm()
    }
    Box {
        id: hide
        objectName: "lockHide"
        visible: !sheet.recovery
        Layout.fillWidth: true
        text: PrivacyWords.alsoHide
    }
    Note {
        objectName: "lockHidingNote"
        visible: !sheet.recovery
        text: rules.hidingNote(hide.checked)
    }
    Note {
        visible: !sheet.recovery
        text: PrivacyWords.protects
    }

    // The recovery code.
    Text {
        visible: sheet.recovery
        Layout.fillWidth: true
        text: PrivacyWords.recoveryIntro
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: Theme.secondaryText
    }
    Rectangle {
        visible: sheet.recovery
        Layout.fillWidth: true
        implicitHeight: code.implicitHeight + 28
        radius: 10
        color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08 * 0.5)
        TextEdit {
            id: code
            objectName: "recoveryCode"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 28)
            text: rules.recoveryCode
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: false
            wrapMode: TextEdit.WrapAnywhere
            horizontalAlignment: TextEdit.AlignHCenter
            font.family: Theme.monoFont
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: Theme.text
            selectionColor: Theme.selection
            selectedTextColor: Theme.text
        }
    }
    RowLayout {
        visible: sheet.recovery
        Layout.fillWidth: true
        spacing: 10
        DialogButton {
            objectName: "copyRecoveryCode"
            text: PrivacyWords.copy
            onClicked: rules.copyCode()
        }
        Note { text: PrivacyWords.copyNote }
    }
    Box {
        id: saved
        objectName: "recoverySaved"
        visible: sheet.recovery
        Layout.fillWidth: true
        text: PrivacyWords.saved
    }
}
