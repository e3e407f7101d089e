import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// A recommended model's download control, the first that applies: its progress with Cancel while it
// downloads, "Installed" once the server lists it, otherwise Download (disabled unless the model fits).
RowLayout {
    id: download
    required property string name
    required property bool allowed
    required property ModelRows rows
    readonly property var control: {
        ModelsState.downloads
        ModelsState.ollamaModels
        return rows.control(name, allowed)
    }
    readonly property string shows: control.state
    spacing: 6

    ProgressBar {
        objectName: "progress-" + download.name
        visible: download.shows === "progress" && download.control.fraction !== null
        Layout.preferredWidth: 90
        from: 0
        to: 1
        value: download.control.fraction || 0
    }
    BusyIndicator {
        objectName: "spinner-" + download.name
        visible: download.shows === "progress" && download.control.fraction === null
        running: visible
        Layout.preferredWidth: 16
        Layout.preferredHeight: 16
    }
    Text {
        objectName: "status-" + download.name
        visible: download.shows === "progress"
        Layout.maximumWidth: 120
        text: download.control.status || ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        color: Theme.text
    }
    Button {
        objectName: "cancel-" + download.name
        visible: download.shows === "progress"
        text: SettingsWords.cancel
        font.pixelSize: Theme.caption
        onClicked: download.rows.cancel(download.name)
    }
    Text {
        objectName: "installed-" + download.name
        visible: download.shows === "installed"
        text: SettingsWords.installed
        textFormat: Text.PlainText
        font.family: Theme.uiFont
        font.pixelSize: Theme.caption
        color: Theme.green
    }
    Button {
        objectName: "download-" + download.name
        visible: download.shows === "download"
        enabled: download.control.allowed === true
        text: SettingsWords.download
        font.pixelSize: Theme.caption
        onClicked: download.rows.download(download.name)
    }
}
