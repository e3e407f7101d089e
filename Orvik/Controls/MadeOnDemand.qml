import QtQuick
import QtQuick.Controls

// A menu, popover or dialog made the first time it is asked for and kept after: a window that made every
// one it might show would hold up its first frame for them. What is made is a child of `host` and, unless
// it names a parent of its own, placed by it, as if written inside it.
QtObject {
    id: demand
    required property Item host
    // What is made.
    default property Component maker
    // What was made, else null.
    property QtObject made: null
    // Whether it is made and shows, for a popup.
    readonly property bool shown: (demand.made as Popup)?.visible ?? false
    // For one that opens by a state rather than a click: it is made when this first holds.
    property bool wanted: false
    onWantedChanged: if (wanted) make()
    Component.onCompleted: if (wanted) make()

    // What is made, made now if it was not yet.
    function make(): QtObject {
        if (!demand.made)
            demand.made = demand.maker.createObject(demand.host)
        return demand.made
    }
}
