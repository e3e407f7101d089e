import QtQuick
import QtQuick.Controls
import Orvik

// A button of a dialog or sheet: plain, prominent (the default answer, in the accent colour) or
// destructive (its title in the warning colour).
Button {
    id: button
    property bool prominent: false
    property bool destructive: false
    property real minimumWidth: 64

    Accessible.name: text
    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: Theme.body
        color: button.prominent ? Theme.accentText : (button.destructive ? Theme.warning : Theme.text)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: button.minimumWidth
        implicitHeight: 28
        radius: 6
        color: button.prominent ? Theme.accent : (button.down ? Theme.selection : Theme.card)
        border.color: button.prominent ? "transparent" : (button.visualFocus ? Theme.accent : Theme.edge)
        border.width: button.visualFocus ? 1.5 : 1
        FocusRing { shown: button.visualFocus && button.prominent }
    }
}
