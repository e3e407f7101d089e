import QtQuick
import QtQuick.Controls

// A menu, popover or dialog made the first time it is asked for and kept after: a window that made every
// one it might show would hold up its first frame for them. What is made is a child of `host` and, unless
// it names a parent of its own, placed by it, as if written inside it.
QtObject {
    id: demand
    required property Item host
    // What is made: written in place, or named by its file's address (Qt.resolvedUrl: a bare name would be
    // looked for beside this file), so that the file is not even compiled before it is first asked for. A
    // file's part is given `properties` as it is made (Qt.binding keeps one bound).
    default property Component maker
    property url source
    property var properties: ({})
    // What was made, else null.
    property QtObject made: null
    // Whether it is made and shows, for a popup.
    readonly property bool shown: (demand.made as Popup)?.visible ?? false
    // For one that opens by a state rather than a click: it is made when this first holds.
    property bool wanted: false
    // Not before it is complete: what it is to make from, and with, may not be known until then.
    property bool complete: false
    onWantedChanged: if (wanted && complete) make()
    Component.onCompleted: {
        complete = true
        if (wanted) make()
    }

    // What is made, made now if it was not yet. It is incubated rather than created: a component keeps
    // what it needed for its last creation (a record of every object and binding made) as long as it lives,
    // which for one written in place is as long as the window; an incubator lets go of it once done.
    function make(): QtObject {
        if (demand.made)
            return demand.made
        const maker = demand.maker ?? Qt.createComponent(demand.source)
        const incubator = maker.incubateObject(demand.host, demand.properties, Qt.Synchronous)
        if (!incubator || !incubator.object)
            console.warn(maker.errorString())
        demand.made = incubator?.object ?? null
        return demand.made
    }
}
