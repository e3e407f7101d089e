#include "Settings/PaneChoices.hpp"

#include "AppModel/QmlValue.hpp"
#include "Settings/AppearanceSettings.hpp"
#include "Settings/CalendarSettings.hpp"

namespace orvik {

namespace {

using namespace sundrelane;

// {value, text} of every case of `E`, labelled by the appearance settings.
template <class E>
QVariantList labelled() {
  QVariantList out;
  for (const E value : allCases<E>())
    out.append(QVariantMap{{"value", qmlvalue::text(rawValue(value))},
                           {"text", qmlvalue::text(AppearanceSettings::label(value))}});
  return out;
}

}  // namespace

QVariantList PaneChoices::appearances() { return labelled<AppearanceChoice>(); }
QVariantList PaneChoices::calendarSides() { return labelled<CalendarSide>(); }
QVariantList PaneChoices::openingPages() { return labelled<OpeningPage>(); }
QVariantList PaneChoices::introContents() { return labelled<IntroContent>(); }

QVariantList PaneChoices::families() {
  QVariantList out;
  for (const ThemeFamily family : allCases<ThemeFamily>())
    out.append(QVariantMap{{"value", qmlvalue::text(rawValue(family))},
                           {"text", qmlvalue::text(title(family))},
                           {"summary", qmlvalue::text(summary(family))}});
  return out;
}

QVariantList PaneChoices::weekStarts() {
  QVariantList out;
  for (const auto& choice : CalendarSettings::weekStartChoices)
    out.append(QVariantMap{{"value", QVariant::fromValue(static_cast<qint64>(choice.value))},
                           {"text", qmlvalue::text(choice.label)}});
  return out;
}

int PaneChoices::indexOf(const QVariantList& choices, const QVariant& value) {
  for (int i = 0; i < choices.size(); ++i)
    if (choices[i].toMap().value(QStringLiteral("value")) == value) return i;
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
