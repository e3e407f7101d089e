import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// A settings pane: its sections in a column of a readable width, centred, scrolling when taller than the
// window.
Flickable {
    id: form
    default property alias sections: column.data

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        width: Math.min(form.width - 64, 680)
        x: (form.width - width) / 2
        y: 24
        spacing: 20
    }
}
