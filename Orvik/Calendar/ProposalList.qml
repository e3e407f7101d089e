import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The scrolling list of a review sheet: as tall as its rows up to 300 points, 8 points between them.
ScrollView {
    id: list
    default property alias rows: column.data
    Layout.fillWidth: true
    Layout.preferredHeight: Math.min(300, column.implicitHeight)
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    Column {
        id: column
        width: list.availableWidth
        spacing: 8
    }
}
