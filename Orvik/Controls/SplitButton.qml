import QtQuick
import QtQuick.Controls
import Orvik

// A push button with a primary action and, joined to it, an arrow that opens `menu` below the pair (Qt
// Quick Controls have no such button). Both halves take the keys; Down on the main half opens the menu
// too. The halves are named after the button: "<objectName>Button" and "<objectName>Arrow".
Item {
    id: split
    property string text
    property string symbol
    property string help
    property string arrowHelp: help
    property Menu menu
    signal clicked()

    function openMenu() {
        if (menu) menu.popup(split, 0, split.height)
    }

    implicitWidth: main.implicitWidth + 1 + arrow.implicitWidth
    implicitHeight: Math.max(main.implicitHeight, arrow.implicitHeight)
    opacity: enabled ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: Theme.card
        border.width: 1
        border.color: Theme.edge
    }
    Row {
        anchors.fill: parent
        LabelButton {
            id: main
            objectName: split.objectName + "Button"
            height: parent.height
            text: split.text
            symbol: split.symbol
            help: split.help
            tint: Theme.text
            opacity: 1  // the whole button fades once, not each half again
            padding: 4
            leftPadding: 8
            rightPadding: 8
            onClicked: split.clicked()
            Keys.onDownPressed: split.openMenu()
        }
        Rectangle {
            width: 1
            height: parent.height
            color: Theme.edge
        }
        IconButton {
            id: arrow
            objectName: split.objectName + "Arrow"
            height: parent.height
            leftPadding: 5
            rightPadding: 5
            symbol: "chevron.down"
            symbolSize: Theme.caption
            tint: Theme.text
            opacity: 1
            help: split.arrowHelp
            onClicked: split.openMenu()
            Keys.onDownPressed: split.openMenu()
        }
    }
}
