import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// One cloud provider's API key: a password field with Save and Remove, whether the keychain holds a key,
// and the provider's page for making one. The field is emptied after every Save.
FormSection {
    id: row
    required property string kind
    required property string keyPage
    required property KeyRows rows
    // What the keychain holds: "saved", "missing", "unavailable", or "" until it answers.
    readonly property string held: rows.states.of(kind)
    readonly property bool saved: held === "saved"

    Component.onCompleted: rows.check(kind)

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TextField {
            id: entry
            objectName: "keyField-" + row.kind
            Layout.fillWidth: true
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            placeholderText: row.rows.placeholder(row.saved)
            Accessible.name: row.rows.fieldName(row.header)
        }
        Button {
            objectName: "saveKey-" + row.kind
            text: SettingsWords.save
            enabled: row.rows.canSave(entry.text)
            onClicked: {
                row.rows.save(row.kind, entry.text)
                entry.clear()
            }
        }
        Button {
            id: remove
            objectName: "removeKey-" + row.kind
            visible: row.saved
            text: SettingsWords.remove
            onClicked: row.rows.remove(row.kind)
            contentItem: Text {
                text: remove.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: remove.font
                color: Theme.red
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            objectName: "savedLabel-" + row.kind
            visible: row.saved
            text: SettingsWords.savedInKeychain
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.green
        }
        Text {
            objectName: "keychainUnavailable-" + row.kind
            visible: row.held === "unavailable"
            Layout.fillWidth: true
            text: SettingsWords.keychainUnavailable
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.uiFont
            font.pixelSize: Theme.caption
            color: Theme.orange
        }
        Item { Layout.fillWidth: row.held !== "unavailable" }
        LinkText {
            text: SettingsWords.whereKey
            url: row.keyPage
        }
    }
}
