import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Settings

// A link to an outside web page, opened in the default browser. Reached with Tab, opened with Space or
// Return.
AbstractButton {
    id: link
    required property string url
    property int size: Theme.caption

    Accessible.role: Accessible.Link
    Accessible.name: text
    focusPolicy: Qt.StrongFocus
    onClicked: Qt.openUrlExternally(url)
    Keys.onReturnPressed: clicked()

    contentItem: Text {
        text: link.text
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: link.size
        font.underline: link.hovered || link.visualFocus
        color: Theme.accent
    }
    background: Rectangle {
        color: "transparent"
        border.color: Theme.accent
        border.width: link.visualFocus ? 1 : 0
        radius: 3
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
