import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// A label and a pop-up picker over `choices` (settingChoice values) bound to the property `setting` of
// `target`, the model's preferences unless told. While `open` is false it is greyed out and keeps its choice.
RowLayout {
    id: picker
    required property string setting
    required property var choices
    property var target: SettingsState.preferences
    property string boxName: setting
    property alias label: caption.text
    property bool open: true
    property int boxWidth: 250
    Layout.fillWidth: true
    spacing: 12
    Text {
        id: caption
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.uiFont
        font.pixelSize: Theme.body
        color: picker.open ? Theme.text : Theme.secondaryText
    }
    PlainComboBox {
        id: box
        objectName: picker.boxName
        enabled: picker.open
        Layout.preferredWidth: picker.boxWidth
        model: picker.choices
        textRole: "text"
        valueRole: "value"
        currentIndex: PaneChoices.indexOf(picker.choices, picker.target[picker.setting])
        onActivated: picker.target[picker.setting] = currentValue
        Accessible.name: caption.text
    }
}
