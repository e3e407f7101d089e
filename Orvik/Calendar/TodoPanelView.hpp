#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "CalendarState.hpp"
#include "TodoRows.hpp"

namespace orvik {

// What the to-do panel of the side panel shows and does: the list under the person filter (todoFilter),
// the picker's choices, the extraction button's state, and the to-do operations of the model. It keeps no
// list of its own. Main thread only.
class TodoPanelView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::CalendarState* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(orvik::TodoRows* rows READ rows CONSTANT)
  // The list holds nothing at all (whatever the filter).
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  // The names the picker and "Give to" offer (assignablePeople).
  Q_PROPERTY(QStringList people READ people NOTIFY changed)
  // The picker's names after "Everyone" and "Mine": the people, and the filter's own name when it is no
  // longer one of them; the picker shows while there are any.
  Q_PROPERTY(QStringList filterNames READ filterNames NOTIFY changed)
  // 0 everyone, 1 mine, 2 and on the names of filterNames.
  Q_PROPERTY(int filterIndex READ filterIndex WRITE setFilterIndex NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // A chat with messages is selected and no extraction runs.
  Q_PROPERTY(bool canExtract READ canExtract NOTIFY changed)

 public:
  explicit TodoPanelView(QObject* parent = nullptr);

  CalendarState* model() const { return model_.get(); }
  void setModel(CalendarState* model);

  TodoRows* rows() { return &rows_; }
  bool empty() const;
  QStringList people() const;
  QStringList filterNames() const;
  int filterIndex() const;
  void setFilterIndex(int index);
  bool busy() const;
  bool canExtract() const;

  // Puts `text`, trimmed of spaces and line breaks at both ends, at the top of the list as the user's own
  // to-do and saves; nothing for blank text.
  Q_INVOKABLE void add(const QString& text);
  Q_INVOKABLE void extract();
  Q_INVOKABLE void clearDone();
  // The row operations, by the item's id text; an unknown id does nothing.
  Q_INVOKABLE void toggle(const QString& id);
  Q_INVOKABLE void moveToCalendar(const QString& id);
  // Gives the item to `name` as typed (the model trims it; blank or null gives it back to the user).
  Q_INVOKABLE void give(const QString& id, const QVariant& name);
  Q_INVOKABLE void remove(const QString& id);
  Q_INVOKABLE void openConversation(const QString& conversation);

 signals:
  void modelChanged();
  void changed();

 private:
  void refresh();

  StateLink<CalendarState> model_;
  TodoRows rows_;
};

}  // namespace orvik
