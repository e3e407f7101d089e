import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik

// A bordered one-line text field of a sheet; its placeholder is its accessible name.
TextField {
    id: field
    Layout.fillWidth: true
    selectByMouse: true
    font.family: Theme.uiFont
    font.pixelSize: Theme.body
    color: Theme.text
    placeholderTextColor: Theme.secondaryText
    Accessible.name: placeholderText
    background: Rectangle {
        implicitHeight: 26
        radius: 5
        color: Theme.card
        border.color: field.activeFocus ? Theme.accent : Theme.edge
        border.width: field.activeFocus ? 1.5 : 1
    }
}
