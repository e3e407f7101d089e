import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Settings

// One segment of a segmented control: a checkable button, filled with the accent colour while chosen.
Button {
    id: segment
    checkable: true
    Accessible.role: Accessible.PageTab
    contentItem: Text {
        text: segment.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Theme.uiFont
        font.pixelSize: Theme.callout
        color: segment.checked ? Theme.accentText : Theme.text
    }
    background: Rectangle {
        implicitWidth: 96
        implicitHeight: 26
        radius: 6
        color: segment.checked ? Theme.accent : Theme.panel
        border.color: segment.visualFocus ? Theme.accent : Theme.hairline
    }
}
