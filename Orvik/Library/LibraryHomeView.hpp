#pragma once

#include <QObject>
#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "LibraryState.hpp"

namespace orvik {

// A recently changed page: its title, its section's name and the day it changed.
struct RecentPageValue {
  Q_GADGET
  QML_VALUE_TYPE(recentPage)

  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString section MEMBER section)
  Q_PROPERTY(QString date MEMBER date)

 public:
  QString title;
  QString section;
  QString date;

  bool operator==(const RecentPageValue&) const = default;
};

// The Library home's lines for its QML: the counts of the graph and the five pages changed last, which a
// click opens. Main thread only.
class LibraryHomeView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // "<n> sections · <n> pages · <n> links between pages".
  Q_PROPERTY(QString counts READ counts NOTIFY changed)
  // The recently changed pages, newest first.
  Q_PROPERTY(QList<orvik::RecentPageValue> recent READ recent NOTIFY changed)

 public:
  explicit LibraryHomeView(QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  QString counts() const;
  QList<RecentPageValue> recent() const;

  // Opens the page of row `index` of `recent`; nothing for an index out of range.
  Q_INVOKABLE void open(int index);

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void changed();

 private:
  StateLink<LibraryState> model_;
};

}  // namespace orvik
