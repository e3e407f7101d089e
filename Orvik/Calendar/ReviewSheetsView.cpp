#include "ReviewSheetsView.hpp"

#include <algorithm>
#include <chrono>
#include <set>

#include "AppModel/QmlValue.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The positions of `ticked` that lie within `count`, ascending and once each.
std::vector<std::size_t> positions(const QVariantList& ticked, std::size_t count) {
  std::set<std::size_t> kept;
  for (const QVariant& value : ticked) {
    bool ok = false;
    const int at = value.toInt(&ok);
    if (ok && at >= 0 && static_cast<std::size_t>(at) < count) kept.insert(static_cast<std::size_t>(at));
  }
  return {kept.begin(), kept.end()};
}

// The day in full and, unless the event lasts all day, the hours and minutes in the locale's hour cycle:
// "Wednesday, 16 December 2026 09:30".
QString when(const ProposedEvent& event, const LocalCalendar& calendar) {
  const std::string day = calendar.formatted(event.start, "yMMMMEEEEd");
  return qmlvalue::text(event.allDay ? day : day + " " + calendar.formatted(event.start, "jmm"));
}

}  // namespace

ReviewSheetsView::ReviewSheetsView(QObject* parent) : QObject(parent) {}

void ReviewSheetsView::setModel(CalendarState* object) {
  if (!model_.follow(object)) return;
  model_.on(&CalendarState::todoReviewChanged, this, &ReviewSheetsView::todosChanged);
  model_.on(&CalendarState::eventReviewChanged, this, &ReviewSheetsView::datesChanged);
  emit modelChanged();
  emit todosChanged();
  emit datesChanged();
}

bool ReviewSheetsView::todosShown() const { return model_ && model_->todoReview().has_value(); }

QString ReviewSheetsView::todoReviewID() const {
  return todosShown() ? qmlvalue::text(model_->todoReview()->id.string()) : QString();
}

QString ReviewSheetsView::todoSource() const {
  return todosShown() ? qmlvalue::text(model_->todoReview()->conversationTitle) : QString();
}

QVariantList ReviewSheetsView::todoItems() const {
  QVariantList out;
  if (!todosShown()) return out;
  for (const TodoExtractor::Proposed& item : model_->todoReview()->items)
    out.append(QVariantMap{{QStringLiteral("text"), qmlvalue::text(item.text)},
                           {QStringLiteral("assignee"), qmlvalue::text(item.assignee.value_or(""))}});
  return out;
}

bool ReviewSheetsView::datesShown() const { return model_ && model_->eventReview().has_value(); }

QString ReviewSheetsView::dateReviewID() const {
  return datesShown() ? qmlvalue::text(model_->eventReview()->id.string()) : QString();
}

QString ReviewSheetsView::dateSource() const {
  return datesShown() ? qmlvalue::text(model_->eventReview()->sourceTitle) : QString();
}

QVariantList ReviewSheetsView::dateItems() const {
  QVariantList out;
  if (!datesShown()) return out;
  const LocalCalendar calendar = model_->appCalendar();
  for (const ProposedEvent& item : model_->eventReview()->items)
    out.append(QVariantMap{{QStringLiteral("title"), qmlvalue::text(item.title)},
                           {QStringLiteral("when"), when(item, calendar)},
                           {QStringLiteral("already"), isAlreadyIn(item, model_->calendarEvents())}});
  return out;
}

void ReviewSheetsView::addTodos(const QVariantList& ticked, const QStringList& people) {
  if (!todosShown()) return;
  const TodoReview review = *model_->todoReview();
  std::vector<TodoExtractor::Proposed> accepting;
  for (const std::size_t at : positions(ticked, review.items.size())) {
    TodoExtractor::Proposed proposal{review.items[at].text, std::nullopt};
    const std::string typed = at < static_cast<std::size_t>(people.size())
                                  ? people[static_cast<qsizetype>(at)].toStdString()
                                  : std::string();
    if (!Text::trimWhitespace(typed).empty()) proposal.assignee = typed;
    accepting.push_back(std::move(proposal));
  }
  model_->applyTodoReview(review, accepting);
}

void ReviewSheetsView::addDates(const QVariantList& ticked) {
  if (!datesShown()) return;
  const EventReview review = *model_->eventReview();
  std::vector<ProposedEvent> accepting;
  for (const std::size_t at : positions(ticked, review.items.size())) accepting.push_back(review.items[at]);
  model_->applyEventReview(review, accepting);
}

void ReviewSheetsView::cancelTodos() {
  if (model_) model_->setTodoReview(std::nullopt);
}

void ReviewSheetsView::cancelDates() {
  if (model_) model_->setEventReview(std::nullopt);
}

}  // namespace orvik
