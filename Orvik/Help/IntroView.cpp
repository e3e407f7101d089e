/*
 * Works out the launch intro's content choice and line only when asked: prepare() reads the
 * preferences, calendar events and to-dos from the followed HelpState's host, stores both texts
 * and then announces them with one signal. A change of model or data recomputes nothing here until
 * prepare() runs again.
 */
#include "IntroView.hpp"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

#include "AppModel/QmlValue.hpp"
#include "Calendar/CalendarMath.hpp"
#include "Onboarding/IntroLine.hpp"
#include "Platform/RawValues.hpp"

namespace orvik {

using namespace sundrelane;

IntroView::IntroView(QObject* parent) : QObject(parent) {}

QObject* IntroView::model() const { return model_.get(); }

void IntroView::setModel(QObject* object) {
  if (!model_.follow(object)) return;
  emit modelChanged();
}

void IntroView::prepare() {
  if (!model_) return;
  const HelpHost& m = model_->host();
  const IntroContent choice = m.preferences().introContent();
  const LocalCalendar calendar(QTimeZone::systemTimeZoneId().toStdString(), QLocale::system().name().toStdString());
  // One date serves both the summary and the line, so the two cannot disagree about the day when
  // midnight passes in between.
  const Date now = currentDate();
  // The day's summary: today's calendar occurrences and the open to-dos, whoever they are for.
  const auto summary = [&] {
    const auto events = CalendarMath::occurrencesOn(now, m.calendarEvents(), calendar).size();
    const auto open = std::count_if(m.todos().begin(), m.todos().end(), [](const auto& todo) { return !todo.done; });
    return CalendarMath::daySummary(static_cast<std::int64_t>(events), static_cast<std::int64_t>(open));
  };
  content_ = qmlvalue::text(rawValue(choice));
  line_ = qmlvalue::text(IntroLine::line(choice, now, calendar, summary).value_or(std::string()));
  emit prepared();
}

}  // namespace orvik
