/*
 * Turns the model's open to-do and date reviews into tickable rows and hands the ticked proposals
 * back to the model. Each review signal rebuilds its rows with one row per item in the same order,
 * and the add methods rely on that to turn row positions back into items. The cancel methods only
 * clear the review in the model; the rows empty when its change signal comes back through
 * showTodos() or showDates().
 */
#include "ReviewSheetsView.hpp"

#include <chrono>

#include "AppModel/QmlValue.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The day in full and, unless the event lasts all day, the hours and minutes in the locale's hour cycle:
// "Wednesday, 16 December 2026 09:30".
QString when(const ProposedEvent& event, const LocalCalendar& calendar) {
  const std::string day = calendar.formatted(event.start, "yMMMMEEEEd");
  return qmlvalue::text(event.allDay ? day : day + " " + calendar.formatted(event.start, "jmm"));
}

}  // namespace

// The row models are members and also QObject children of this view. Members are destroyed before
// the QObject base, and each then leaves its parent's child list, so neither is deleted twice.
ReviewSheetsView::ReviewSheetsView(QObject* parent) : QObject(parent), todoRows_(this), dateRows_(this) {}

void ReviewSheetsView::setModel(CalendarState* object) {
  if (!model_.follow(object)) return;
  model_.on(&CalendarState::todoReviewChanged, this, &ReviewSheetsView::showTodos);
  model_.on(&CalendarState::eventReviewChanged, this, &ReviewSheetsView::showDates);
  emit modelChanged();
  showTodos();
  showDates();
}

void ReviewSheetsView::showTodos() {
  std::vector<ProposalRows::Row> rows;
  if (todosShown())
    for (const TodoExtractor::Proposed& item : model_->todoReview()->items)
      rows.push_back({.title = qmlvalue::text(item.text),
                      .assignee = qmlvalue::text(item.assignee.value_or("")),
                      .when = {},
                      .already = false,
                      .ticked = true});
  todoRows_.show(std::move(rows));
  emit todosChanged();
}

void ReviewSheetsView::showDates() {
  std::vector<ProposalRows::Row> rows;
  if (datesShown()) {
    const LocalCalendar calendar = model_->appCalendar();
    for (const ProposedEvent& item : model_->eventReview()->items) {
      // An event the calendar already holds starts unticked, but it can still be ticked and is
      // then added like the others.
      const bool already = isAlreadyIn(item, model_->calendarEvents());
      rows.push_back({.title = qmlvalue::text(item.title),
                      .assignee = {},
                      .when = when(item, calendar),
                      .already = already,
                      .ticked = !already});
    }
  }
  dateRows_.show(std::move(rows));
  emit datesChanged();
}

bool ReviewSheetsView::todosShown() const { return model_ && model_->todoReview().has_value(); }

QString ReviewSheetsView::todoReviewID() const {
  return todosShown() ? qmlvalue::text(model_->todoReview()->id.string()) : QString();
}

QString ReviewSheetsView::todoSource() const {
  return todosShown() ? qmlvalue::text(model_->todoReview()->conversationTitle) : QString();
}

bool ReviewSheetsView::datesShown() const { return model_ && model_->eventReview().has_value(); }

QString ReviewSheetsView::dateReviewID() const {
  return datesShown() ? qmlvalue::text(model_->eventReview()->id.string()) : QString();
}

QString ReviewSheetsView::dateSource() const {
  return datesShown() ? qmlvalue::text(model_->eventReview()->sourceTitle) : QString();
}

void ReviewSheetsView::addTodos() {
  if (!todosShown()) return;
  // A copy, so that the items and the review passed on stay valid even if the model drops its own
  // review while applying it.
  const TodoReview review = *model_->todoReview();
  std::vector<TodoExtractor::Proposed> accepting;
  for (const std::size_t at : todoRows_.ticked()) {
    if (at >= review.items.size()) continue;
    // Starts with no assignee instead of the proposed one. The typed person begins as the
    // proposal's assignee, so a blank here means the user cleared the field, and nobody is
    // assigned.
    TodoExtractor::Proposed proposal{review.items[at].text, std::nullopt};
    const std::string typed = todoRows_.person(at).toStdString();
    // Trimming only decides whether the text is blank; " Ann " is passed on with its spaces.
    if (!Text::trimWhitespace(typed).empty()) proposal.assignee = typed;
    accepting.push_back(std::move(proposal));
  }
  model_->applyTodoReview(review, accepting);
}

void ReviewSheetsView::addDates() {
  if (!datesShown()) return;
  const EventReview review = *model_->eventReview();
  std::vector<ProposedEvent> accepting;
  // Positions index the review's items directly: ticks on rows 0 and 2 of three accept items 0 and
  // 2, in that order.
  for (const std::size_t at : dateRows_.ticked())
    if (at < review.items.size()) accepting.push_back(review.items[at]);
  model_->applyEventReview(review, accepting);
}

void ReviewSheetsView::cancelTodos() {
  if (model_) model_->setTodoReview(std::nullopt);
}

void ReviewSheetsView::cancelDates() {
  if (model_) model_->setEventReview(std::nullopt);
}

}  // namespace orvik
