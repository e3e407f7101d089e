import QtQuick
import QtQuick.Layouts
import Orvik
import Orvik.Calendar

// The foot of a review sheet: Cancel at the leading edge and the Add button, the default, at the other.
RowLayout {
    id: buttons
    required property string addText
    required property bool canAdd
    property string prefix
    signal add()
    signal cancel()

    Layout.fillWidth: true
    spacing: 8
    DialogButton {
        objectName: buttons.prefix + "Cancel"
        text: CalendarWords.cancel
        minimumWidth: 80
        onClicked: buttons.cancel()
    }
    Item { Layout.fillWidth: true }
    DialogButton {
        objectName: buttons.prefix + "Add"
        text: buttons.addText
        prominent: true
        enabled: buttons.canAdd
        opacity: enabled ? 1 : 0.5
        onClicked: buttons.add()
    }
}
