#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "CalendarState.hpp"

namespace orvik {

// What the two review sheets show of the proposals a model found, and their ways out: the to-do review
// (todoReview) and the date review (eventReview). Only what the user leaves ticked is handed to the
// model's apply operations, in the review's order; Cancel drops the review. Main thread only.
class ReviewSheetsView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::CalendarState* model READ model WRITE setModel NOTIFY modelChanged)
  // The to-do review: whether one is open, its id (a new review starts a new sheet), the source's title,
  // and {text, assignee} per proposal ("" for no assignee).
  Q_PROPERTY(bool todosShown READ todosShown NOTIFY todosChanged)
  Q_PROPERTY(QString todoReviewID READ todoReviewID NOTIFY todosChanged)
  Q_PROPERTY(QString todoSource READ todoSource NOTIFY todosChanged)
  Q_PROPERTY(QVariantList todoItems READ todoItems NOTIFY todosChanged)
  // The date review: the same, with {title, when} per proposal; `when` is its start as the locale writes
  // a full date, with the short time unless the proposal is all day.
  Q_PROPERTY(bool datesShown READ datesShown NOTIFY datesChanged)
  Q_PROPERTY(QString dateReviewID READ dateReviewID NOTIFY datesChanged)
  Q_PROPERTY(QString dateSource READ dateSource NOTIFY datesChanged)
  Q_PROPERTY(QVariantList dateItems READ dateItems NOTIFY datesChanged)

 public:
  explicit ReviewSheetsView(QObject* parent = nullptr);

  CalendarState* model() const { return model_.get(); }
  void setModel(CalendarState* model);

  bool todosShown() const;
  QString todoReviewID() const;
  QString todoSource() const;
  QVariantList todoItems() const;
  bool datesShown() const;
  QString dateReviewID() const;
  QString dateSource() const;
  QVariantList dateItems() const;

  // Adds the proposals at the positions in `ticked` (any order; the review's order is kept), each to-do
  // with the person typed at its position in `people`: none when that is blank, otherwise as typed (the
  // model trims it). Nothing when no review is open.
  Q_INVOKABLE void addTodos(const QVariantList& ticked, const QStringList& people);
  Q_INVOKABLE void addDates(const QVariantList& ticked);
  // Drops the open review; nothing is added.
  Q_INVOKABLE void cancelTodos();
  Q_INVOKABLE void cancelDates();

 signals:
  void modelChanged();
  void todosChanged();
  void datesChanged();

 private:
  StateLink<CalendarState> model_;
};

}  // namespace orvik
