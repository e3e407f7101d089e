import QtQuick
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// A labelled value in a settings form: the label on the leading side, the value on the trailing side.
RowLayout {
    id: row
    property alias label: caption.text
    property alias value: shownValue.text

    Layout.fillWidth: true
    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: caption.text + ", " + shownValue.text

    Text {
        id: caption
        Layout.fillWidth: true
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: Theme.uiFont
        font.pixelSize: Theme.body
        color: Theme.text
    }
    Text {
        id: shownValue
        objectName: "value"
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: Theme.body
        color: Theme.secondaryText
    }
}
