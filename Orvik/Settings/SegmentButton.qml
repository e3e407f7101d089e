import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Settings

// One segment of a segmented control: a checkable button, filled with the accent colour while chosen.
Button {
    id: segment
    checkable: true
    Accessible.role: Accessible.PageTab
    Accessible.name: text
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
        // On the accent's fill the ring takes the page's colour, which the accent stands out from.
        border.color: segment.visualFocus ? (segment.checked ? Theme.background : Theme.accent) : Theme.hairline
        border.width: segment.visualFocus ? 2 : 1
    }
}
