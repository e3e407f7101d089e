import QtQuick
import QtQuick.Controls
import Orvik
import Orvik.Main

// The divider beside a side column: dragging it sets the column's width at every step (the settings file
// is written once, when the drag ends), a double-click restores the default. It is a 1-point line with a 9-point hit area centred on it.
Item {
    id: handle
    required property ContentView view
    required property string column   // "sidebar" or "panel"

    width: 1
    // Its hit area reaches over the neighbouring columns, so it stacks above them.
    z: 1

    function write(width) {
        if (column === "sidebar") AppModel.preferences.sidebarWidth = width
        else AppModel.preferences.panelWidth = width
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.hairline
    }

    MouseArea {
        id: hit
        objectName: handle.objectName + "Hit"
        x: -4
        width: 9
        height: parent.height
        z: 1
        hoverEnabled: true
        cursorShape: Qt.SizeHorCursor
        preventStealing: true

        property real pressX: 0
        property bool dragging: false
        property real startWidth: 0

        ToolTip.visible: containsMouse && !pressed
        ToolTip.delay: 800
        ToolTip.text: MainWords.resizeHelp

        onPressed: mouse => {
            pressX = mapToGlobal(mouse.x, mouse.y).x
            dragging = false
        }
        onPositionChanged: mouse => {
            if (!pressed) return
            const translation = mapToGlobal(mouse.x, mouse.y).x - pressX
            if (!dragging) {
                if (Math.abs(translation) < 1) return
                dragging = true
                handle.view.beginColumnDrag()
                startWidth = handle.column === "sidebar" ? AppModel.preferences.sidebarWidth : AppModel.preferences.panelWidth
            }
            handle.write(handle.view.draggedWidth(handle.column, startWidth, translation))
        }
        onReleased: finish()
        onCanceled: finish()
        Component.onDestruction: finish()
        function finish() {
            if (dragging && handle.view) handle.view.endColumnDrag()
            dragging = false
        }
        onDoubleClicked: handle.write(handle.view.defaultWidth(handle.column))
    }
}
