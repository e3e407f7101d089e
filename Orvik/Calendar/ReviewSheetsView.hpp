#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "CalendarState.hpp"
#include "ProposalRows.hpp"

namespace orvik {

// What the two review sheets show of the proposals a model found, and their ways out: the to-do review
// (todoReview) and the date review (eventReview). Only what the user leaves ticked is handed to the
// model's apply operations, in the review's order; Cancel drops the review. A new review shows its rows
// with their first ticks: every to-do, and every date the calendar does not hold yet. Main thread only.
class ReviewSheetsView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::CalendarState* model READ model WRITE setModel NOTIFY modelChanged)
  // The to-do review: whether one is open, its id (a new review starts a new sheet), the source's title,
  // and its proposals (title and assignee).
  Q_PROPERTY(bool todosShown READ todosShown NOTIFY todosChanged)
  Q_PROPERTY(QString todoReviewID READ todoReviewID NOTIFY todosChanged)
  Q_PROPERTY(QString todoSource READ todoSource NOTIFY todosChanged)
  Q_PROPERTY(orvik::ProposalRows* todoRows READ todoRows CONSTANT)
  // The date review: the same, with title, when and already per proposal; `when` is its start as the
  // locale writes a full date, with the short time unless the proposal is all day.
  Q_PROPERTY(bool datesShown READ datesShown NOTIFY datesChanged)
  Q_PROPERTY(QString dateReviewID READ dateReviewID NOTIFY datesChanged)
  Q_PROPERTY(QString dateSource READ dateSource NOTIFY datesChanged)
  Q_PROPERTY(orvik::ProposalRows* dateRows READ dateRows CONSTANT)

 public:
  explicit ReviewSheetsView(QObject* parent = nullptr);

  CalendarState* model() const { return model_.get(); }
  void setModel(CalendarState* model);

  bool todosShown() const;
  QString todoReviewID() const;
  QString todoSource() const;
  ProposalRows* todoRows() { return &todoRows_; }
  bool datesShown() const;
  QString dateReviewID() const;
  QString dateSource() const;
  ProposalRows* dateRows() { return &dateRows_; }

  // Adds the ticked proposals in the review's order, each to-do with the person typed for it: none when
  // that is blank, otherwise as typed (the model trims it). Nothing when no review is open.
  Q_INVOKABLE void addTodos();
  Q_INVOKABLE void addDates();
  // Drops the open review; nothing is added.
  Q_INVOKABLE void cancelTodos();
  Q_INVOKABLE void cancelDates();

 signals:
  void modelChanged();
  void todosChanged();
  void datesChanged();

 private:
  void showTodos();
  void showDates();

  StateLink<CalendarState> model_;
  ProposalRows todoRows_;
  ProposalRows dateRows_;
};

}  // namespace orvik
