import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// Shows or hides one sidebar place (`place`, a raw value): the same setting as the place's switch in the
// appearance pane's sidebar list.
Switch {
    id: control
    required property string place

    Layout.fillWidth: true
    checked: places.shownWith(SettingsState.preferences.hiddenTabs, place)
    onToggled: places.setShown(place, checked)

    PlaceRows { id: places; model: SettingsState }
}
