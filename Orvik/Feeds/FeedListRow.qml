import QtQuick
import Orvik
import Orvik.Feeds

// A followed feed's row of the feed column; a secondary click asks for its menu.
FilterRow {
    id: row
    required property FeedReaderView view
    required property string key
    required property string title
    required property string stopLabel
    required property int unread
    required property bool chosen
    property bool outlining: false

    signal menuAsked()
    function openMenu() { menuAsked() }

    objectName: "feedRow_" + title
    text: title
    symbol: "dot.radiowaves.up.forward"
    count: unread
    outlined: chosen && outlining
    onClicked: view.chooseFilter(key)

    // Over the row, so that a secondary click reaches the menu alone and never chooses the row.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: row.openMenu()
    }
}
