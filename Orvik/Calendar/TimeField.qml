import QtQuick
import QtQuick.Controls
import Orvik

// An hour or a minute of the date and time picker: two digits, typed or stepped with the arrow keys,
// wrapping at its ends.
SpinBox {
    id: field
    from: 0
    editable: true
    wrap: true
    activeFocusOnTab: true
    implicitWidth: 64
    textFromValue: (v) => (v < 10 ? "0" : "") + v
    valueFromText: (text) => Number.fromLocaleString(Qt.locale(), text)
    validator: IntValidator { bottom: field.from; top: field.to }
    font.family: Theme.uiFont
    font.pixelSize: Theme.body
}
