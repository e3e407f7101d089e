#include "Settings/PaneChoices.hpp"

#include "AppModel/QmlValue.hpp"
#include "Settings/AppearanceSettings.hpp"
#include "Settings/CalendarSettings.hpp"

namespace orvik {

namespace {

using namespace sundrelane;

// Every case of `E`, labelled by the appearance settings.
template <class E>
QList<SettingChoiceValue> labelled() {
  QList<SettingChoiceValue> out;
  for (const E value : allCases<E>())
    out.append({qmlvalue::text(rawValue(value)), qmlvalue::text(AppearanceSettings::label(value)), {}});
  return out;
}

}  // namespace

QList<SettingChoiceValue> PaneChoices::appearances() { return labelled<AppearanceChoice>(); }
QList<SettingChoiceValue> PaneChoices::calendarSides() { return labelled<CalendarSide>(); }
QList<SettingChoiceValue> PaneChoices::openingPages() { return labelled<OpeningPage>(); }
QList<SettingChoiceValue> PaneChoices::introContents() { return labelled<IntroContent>(); }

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
  for (int i = 0; i < choices.size(); ++i)
    if (choices[i].value == value) return i;
  return -1;
}

int PaneChoices::weekStartIndex(qint64 weekStart) {
  const auto index = CalendarSettings::weekStartIndex(weekStart);
  return index ? static_cast<int>(*index) : -1;
}

QString PaneChoices::readingSizeText(double points) {
  return QString::fromStdString(AppearanceSettings::readingSizeText(points));
}

}  // namespace orvik
