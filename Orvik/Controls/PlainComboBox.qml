pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A combo box whose choices may name something from outside (a model, a person, a section): its list draws
// each as plain text, where the style's own rows would read markup in it. The box itself shows its choice
// in a text field, which never does.
ComboBox {
    id: box
    // A flat box draws no background, and the style's mark of the keyboard goes with it: its own ring.
    FocusRing { parent: box; gap: 1; radius: 6; shown: box.flat && box.visualFocus }
    delegate: ItemDelegate {
        id: row
        required property int index
        required property var modelData
        required property var model
        width: ListView.view.width
        text: box.textRole ? (Array.isArray(box.model) ? row.modelData[box.textRole] : row.model[box.textRole]) : row.modelData
        font.weight: box.currentIndex === row.index ? Font.DemiBold : Font.Normal
        highlighted: box.highlightedIndex === row.index
        hoverEnabled: box.hoverEnabled
        contentItem: Text {
            text: row.text
            textFormat: Text.PlainText
            font: row.font
            color: row.highlighted ? box.palette.highlightedText : box.palette.text
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }
}
