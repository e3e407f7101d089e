import QtQuick
import Orvik
import Orvik.Settings

// The place of a settings pane whose feature is not built yet.
Item {
    id: pane
    // Set by a binding once a Loader has made the pane from its file.
    property string title

    Column {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: pane.title
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.title2
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            objectName: "notBuiltNote"
            anchors.horizontalCenter: parent.horizontalCenter
            text: SettingsWords.notBuilt
            textFormat: Text.PlainText
            font.family: Theme.uiFont
            font.pixelSize: Theme.callout
            color: Theme.secondaryText
        }
    }
}
