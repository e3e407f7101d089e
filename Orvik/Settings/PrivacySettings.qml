import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The privacy pane: whether new conversations start Private, the hide-list editor, and how Orvik protects
// the user's data.
SettingsForm {
    id: form
    objectName: "privacySettings"

    component Plain: Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.body
        color: Theme.text
    }

    FormSection {
        header: "New conversations"
        Switch {
            objectName: "newChatsPrivate"
            Layout.fillWidth: true
            text: "Start every new conversation Private"
            checked: AppModel.preferences.newChatsPrivate
            onToggled: AppModel.preferences.newChatsPrivate = checked
        }
        Note {
            text: "Private sends a conversation only to a model Orvik has checked runs on this computer, and refuses anything else. To use a cloud model, switch Private off in the chat before its first message: once a Private chat has a message, it stays Private."
        }
    }

    HideListEditor {}

    FormSection {
        header: "How Orvik protects you"
        Plain { text: "Conversations are encrypted on this computer (AES-256)." }
        Plain { text: "Private conversations only use local models." }
        Plain {
            text: "A chat you lock with a password is sealed with its own key. Orvik does not store your password, and without the password or the recovery code nobody can open the chat, including Orvik. If you lose both, the chat cannot be recovered."
        }
        Plain {
            text: "Before sending to a cloud model, Orvik looks for common identifiers such as emails and card numbers, the terms you list, and, with the name finder on, names of people, places and organizations, and offers to hide them. It misses things and sometimes flags harmless words, so keep anything truly sensitive on a local model with Private on."
        }
        Plain { text: "No analytics. The app contacts only the AI providers you choose." }
    }

    FormSection {
        header: "Good to know"
        Note {
            text: "Detection is automatic and can’t catch everything, such as street addresses or health details. For anything truly sensitive, mark the conversation Private and use a local model."
        }
    }
}
