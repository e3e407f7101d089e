import QtQuick

// Words a screen reader says once without the keyboard moving: a transparent notification that appears with
// the words and goes again a few seconds later.
Item {
    id: announcement
    property string words
    width: 1
    height: 1
    visible: false
    Accessible.role: Accessible.Notification
    Accessible.name: words

    function tell(text) {
        words = text
        visible = false
        visible = true
        hide.restart()
    }
    Timer {
        id: hide
        interval: 4000
        onTriggered: announcement.visible = false
    }
}
