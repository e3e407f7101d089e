import QtQuick
import QtQuick.Controls

// Holds one control (declared inside it, filling it) and shows `tip` as the control's tooltip while the
// control is disabled: a disabled control gets no hover of its own. For controls whose operation is not
// built yet.
Item {
    id: holder
    required property Item control
    property string tip

    implicitWidth: control.implicitWidth
    implicitHeight: control.implicitHeight

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && !control.enabled && tip.length > 0
    ToolTip.text: tip
    ToolTip.delay: 600
}
