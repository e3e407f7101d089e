import QtQuick
import Orvik

// The keyboard focus mark of a control whose own face is filled with the accent or already outlined in
// it: a ring in the accent a little outside the control, so it stands against the ground around it
// rather than against the control's own colours. Put it inside the control's background item.
Rectangle {
    property bool shown: false
    property real gap: 3
    anchors.fill: parent
    anchors.margins: -gap
    radius: ((parent as Rectangle)?.radius ?? 0) + gap
    color: "transparent"
    border.color: Theme.accent
    border.width: 2
    visible: shown
}
