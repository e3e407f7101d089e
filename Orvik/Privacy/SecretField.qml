import QtQuick
import QtQuick.Controls
import Orvik

// A field for a password or a recovery code: masked unless `revealed`, its placeholder also its
// accessible name. Nothing typed here is kept anywhere else.
TextField {
    id: field
    property bool revealed: false

    echoMode: revealed ? TextInput.Normal : TextInput.Password
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    selectByMouse: true
    placeholderTextColor: Theme.secondaryText
    font.family: Theme.uiFont
    font.pixelSize: Theme.body
    color: Theme.text
    selectionColor: Theme.selection
    selectedTextColor: Theme.text
    Accessible.name: placeholderText
    background: Rectangle {
        implicitHeight: 26
        radius: 5
        color: Theme.card
        border.color: field.activeFocus ? Theme.accent : Theme.edge
        border.width: field.activeFocus ? 1.5 : 1
    }
}
