import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvik
import Orvik.Settings

// The calendar pane: whether the compact calendar folds the day's plans away (the same setting as its own
// fold control), and the first day of the week of every calendar view.
SettingsForm {
    id: form
    objectName: "calendarSettings"

    FormSection {
        header: SettingsWords.calendarHeader
        Switch {
            objectName: "calendarAgendaHidden"
            Layout.fillWidth: true
            text: SettingsWords.foldAgenda
            checked: SettingsState.preferences.calendarAgendaHidden
            onToggled: SettingsState.preferences.calendarAgendaHidden = checked
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: SettingsWords.weekStartsOn
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: Theme.body
                color: Theme.text
            }
            // A stored value that no choice holds shows no choice; the calendars treat it as the
            // computer's own setting.
            PlainComboBox {
                objectName: "weekStart"
                Layout.preferredWidth: 250
                model: PaneChoices.weekStarts
                textRole: "text"
                valueRole: "value"
                currentIndex: PaneChoices.weekStartIndex(SettingsState.preferences.weekStart)
                onActivated: SettingsState.preferences.weekStart = currentValue
                Accessible.name: SettingsWords.weekStartsOn
            }
        }
        Note { text: SettingsWords.calendarOwnNote }
    }
}
