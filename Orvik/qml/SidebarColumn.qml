import QtQuick
import QtQuick.Controls
import Orvik

// The sidebar column. Its places, chat list, Library tree and footer are not built yet; it shows the
// wordmark and, floating, the pin that keeps it open.
Rectangle {
    id: column
    required property ContentView view
    property bool floating: false

    color: Theme.sidebar
    clip: true

    Text {
        x: 18
        y: 16
        text: "Orvik"
        font.family: Theme.titleFont
        font.weight: Theme.titleWeight
        font.pixelSize: Theme.title2
        color: Theme.text
    }

    PinButton {
        objectName: column.floating ? "pinSidebar" : ""
        visible: column.floating
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 12
        help: "Keep the sidebar open"
        onClicked: column.view.pinSidebar()
    }
}
