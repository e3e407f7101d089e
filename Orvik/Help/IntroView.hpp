#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "Help/HelpState.hpp"

namespace orvik {

// What the launch intro shows, worked out through the HelpState given as `model` when the intro starts: the
// user's choice of content and the line under the name, in this computer's time zone and locale. Main
// thread only.
class IntroView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // The IntroContent raw value at the last prepare().
  Q_PROPERTY(QString content READ content NOTIFY prepared)
  // The line under the name; "" for none.
  Q_PROPERTY(QString line READ line NOTIFY prepared)

 public:
  explicit IntroView(QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  QString content() const { return content_; }
  QString line() const { return line_; }

  // Reads the choice and works the line out for now.
  Q_INVOKABLE void prepare();

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void prepared();

 private:
  StateLink<HelpState> model_;
  QString content_ = QStringLiteral("quote");
  QString line_;
};

}  // namespace orvik
