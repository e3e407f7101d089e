/*
 * Builds the lists the settings pickers offer, and turns stored values into picker positions.
 * Where an entry is just a raw value and a label, labelled() makes the list from an enumeration
 * and a label function; families() and weekStarts() loop themselves because their entries carry
 * other fields. Nothing is kept between calls, so each call builds its list anew.
 */
#include "Settings/PaneChoices.hpp"

#include "AppModel/QmlValue.hpp"
#include "Settings/AppearanceSettings.hpp"
#include "Browser/BrowserSettings.hpp"
#include "Settings/CalendarSettings.hpp"
#include "Settings/VoiceSettings.hpp"
#include "Navigation/FeedSort.hpp"
#include "Notes/Note.hpp"
#include "Onboarding/ShortcutList.hpp"

namespace orvik {

namespace {

using namespace sundrelane;

// The cases of `E` (all, by default), labelled by `label` (the appearance settings' label by default).
template <class E, class Cases = std::vector<E>>
QList<SettingChoiceValue> labelled(std::string_view (*label)(E) noexcept = AppearanceSettings::label,
                                   const Cases& cases = allCases<E>()) {
  QList<SettingChoiceValue> out;
  // The empty third field is the summary, which families() fills in its own loop.
  for (const E value : cases)
    out.append({qmlvalue::text(rawValue(value)), qmlvalue::text(label(value)), {}});
  return out;
}

}  // namespace

// The label parameter takes a function of E, so the enumeration named here also picks the matching
// AppearanceSettings::label.
QList<SettingChoiceValue> PaneChoices::appearances() { return labelled<AppearanceChoice>(); }
QList<SettingChoiceValue> PaneChoices::calendarSides() { return labelled<CalendarSide>(); }
QList<SettingChoiceValue> PaneChoices::openingPages() { return labelled<OpeningPage>(); }
QList<SettingChoiceValue> PaneChoices::introContents() { return labelled<IntroContent>(); }

QList<SettingChoiceValue> PaneChoices::feedSorts() { return labelled<FeedSort>(title); }
// The cases come from allNoteStorages instead of allCases, so that list decides which storages are
// offered and in what order.
QList<SettingChoiceValue> PaneChoices::noteStorages() { return labelled<NoteStorage>(title, allNoteStorages); }

QList<SettingChoiceValue> PaneChoices::shortcutActions() {
  return labelled<GlobalShortcutAction>(ShortcutList::globalShortcutMeaning);
}

QList<SettingChoiceValue> PaneChoices::wakeActions() { return labelled<WakeAction>(VoiceSettings::label); }
QList<SettingChoiceValue> PaneChoices::voiceSurfaces() { return labelled<VoiceSurface>(VoiceSettings::label); }

QList<SettingChoiceValue> PaneChoices::searchEngines() { return labelled<web::SearchEngine>(web::name); }
QList<SettingChoiceValue> PaneChoices::pageAppearances() { return labelled<web::PageAppearance>(web::title); }

QList<ShortcutValue> PaneChoices::inAppShortcuts() {
  QList<ShortcutValue> out;
  // Appending a list adds its entries one by one: groups giving 3 and 2 values make one list of
  // five, with no mark where the second group starts.
  for (const ShortcutList::Group& group : ShortcutList::groups()) out.append(shortcutValues(group.items));
  return out;
}

QList<SettingChoiceValue> PaneChoices::families() {
  QList<SettingChoiceValue> out;
  for (const ThemeFamily family : allCases<ThemeFamily>())
    out.append({qmlvalue::text(rawValue(family)), qmlvalue::text(title(family)), qmlvalue::text(summary(family))});
  return out;
}

QList<WeekStartChoiceValue> PaneChoices::weekStarts() {
  QList<WeekStartChoiceValue> out;
  for (const auto& choice : CalendarSettings::weekStartChoices)
    out.append({static_cast<qint64>(choice.value), qmlvalue::text(choice.label)});
  return out;
}

int PaneChoices::indexOf(const QList<SettingChoiceValue>& choices, const QString& value) {
  // The first match wins. With the values a, b and c, looking for c gives 2 and looking for x
  // gives -1.
  for (int i = 0; i < choices.size(); ++i)
    if (choices[i].value == value) return i;
  return -1;
}

int PaneChoices::weekStartIndex(qint64 weekStart) {
  const auto index = CalendarSettings::weekStartIndex(weekStart);
  // The test is whether an index was found, not whether it is nonzero, so the first choice still
  // gives 0.
  return index ? static_cast<int>(*index) : -1;
}

QString PaneChoices::readingSizeText(double points) {
  return QString::fromStdString(AppearanceSettings::readingSizeText(points));
}

}  // namespace orvik
