import QtQuick

// A part of a screen made the first time it is wanted and kept after, in its own place: the holder takes the
// part's size and the part fills what the holder is given, as if it were written there. A window that made
// every part it might show later would hold up its first frame for them.
Item {
    id: holder
    // Whether the part is wanted now; once made, it stays whatever this becomes.
    property bool wanted: false
    // What is made.
    default property Component maker
    // What was made, else null.
    readonly property Item made: demand.made as Item

    implicitWidth: made?.implicitWidth ?? 0
    implicitHeight: made?.implicitHeight ?? 0

    property MadeOnDemand demand: MadeOnDemand {
        host: holder
        maker: holder.maker
        wanted: holder.wanted
        onMadeChanged: (holder.demand.made as Item).anchors.fill = holder
    }
}
