import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Settings

// A section without a header holding one destructive button that asks first: the confirmation, over the
// window, offers the destructive action beside Cancel, and only that action sends `confirmed`. The object
// names derive from `name`: the button itself, name + "Dialog", name + "Cancel" and name + "Confirm".
FormSection {
    id: section
    required property string name
    required property string buttonText
    // The confirmation's title, which states what is replaced.
    required property string question
    signal confirmed()

    DialogButton {
        objectName: section.name
        text: section.buttonText
        destructive: true
        onClicked: confirmReset.shown = true
    }

    DialogFrame {
        id: confirmReset
        objectName: section.name + "Dialog"
        parent: Overlay.overlay
        shown: false
        title: section.question
        width: 440
        onCancelled: shown = false
        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: 8
            padding: 20
            topPadding: 0
            DialogButton {
                objectName: section.name + "Cancel"
                minimumWidth: 110
                text: SettingsWords.cancel
                focus: true
                onClicked: {
                    confirmReset.answer()
                    confirmReset.shown = false
                }
            }
            DialogButton {
                objectName: section.name + "Confirm"
                minimumWidth: 110
                text: SettingsWords.startOver
                destructive: true
                onClicked: {
                    confirmReset.answer()
                    confirmReset.shown = false
                    section.confirmed()
                }
            }
        }
    }
}
