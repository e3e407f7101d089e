import QtQuick
import QtQuick.Controls
import Orvik

// The side panel column. Its tabs are not built yet; floating, it shows the pin that keeps it open.
Rectangle {
    id: column
    required property ContentView view
    property bool floating: false

    color: Theme.panel
    clip: true

    PinButton {
        objectName: column.floating ? "pinPanel" : ""
        visible: column.floating
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 12
        help: "Keep this panel open"
        onClicked: column.view.pinPanel()
    }
}
