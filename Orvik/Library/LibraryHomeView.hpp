#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "LibraryState.hpp"

namespace orvik {

// The Library home's lines for its QML: the counts of the graph and the five pages changed last, which a
// click opens. Main thread only.
class LibraryHomeView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // "<n> sections · <n> pages · <n> links between pages".
  Q_PROPERTY(QString counts READ counts NOTIFY changed)
  // [{"title", "section", "date"}] of the recently changed pages, newest first.
  Q_PROPERTY(QVariantList recent READ recent NOTIFY changed)

 public:
  explicit LibraryHomeView(QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  QString counts() const;
  QVariantList recent() const;

  // Opens the page of row `index` of `recent`; nothing for an index out of range.
  Q_INVOKABLE void open(int index);

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void changed();

 private:
  StateLink<LibraryState> model_;
};

}  // namespace orvik
