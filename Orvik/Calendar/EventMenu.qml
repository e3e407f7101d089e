import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Calendar

// The context menu of an event in a calendar view: "Edit…" (where the view offers it) and "Delete", which
// removes the event with all its repeats at once.
FittedMenu {
    id: menu
    required property CalendarView calendar
    property string eventID
    property bool offersEdit: true

    PlainMenuItem {
        objectName: "eventMenuEdit"
        visible: menu.offersEdit
        height: visible ? implicitHeight : 0
        text: CalendarWords.edit
        onTriggered: menu.calendar.open(menu.eventID)
    }
    MenuItem {
        id: deleteItem
        objectName: "eventMenuDelete"
        text: CalendarWords.delete
        onTriggered: menu.calendar.remove(menu.eventID)
        contentItem: Text {
            text: deleteItem.text
            textFormat: Text.PlainText
            font: deleteItem.font
            color: Theme.warning
            verticalAlignment: Text.AlignVCenter
        }
    }
}
