#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "AppModel/ModelView.hpp"

namespace orvik {

// The notice rows above a chat's composer, from the AppModel `model`, and what their buttons do. Main
// thread only.
class NoticesView : public ModelView {
  Q_OBJECT
  QML_ELEMENT

  // The rows that show, top to bottom: {kind, symbol, tint, text, actions (button texts)}. Kinds:
  // "saveReady", "saveRunning", "library", "info", "calendar", "error"; tints "green", "blue", "accent",
  // "warning".
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

 public:
  explicit NoticesView(QObject* parent = nullptr);

  QVariantList rows() const;

  // The close button of row `kind`: brings up the ready review, cancels the running save, or clears the
  // row's line (the error line with its settings location).
  Q_INVOKABLE void dismiss(const QString& kind);
  // Button `index` of row `kind`'s actions.
  Q_INVOKABLE void act(const QString& kind, int index);

  Q_SIGNAL void rowsChanged();
  // A row came that did not show just before (its text), once: for a screen reader to say it. The rows
  // there as the view starts following its model are not news.
  Q_SIGNAL void appeared(const QString& text);

 protected:
  void follow() override;

 private:
  void tellNew();

  QStringList shownTexts_;
  bool following_ = false;
};

}  // namespace orvik
