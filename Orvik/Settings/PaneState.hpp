#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orvik {

class AppModel;

// The base of a settings pane's C++ state: the AppModel it reads and changes, given by its QML as
// `model`. Main thread only.
class PaneState : public QObject {
  Q_OBJECT
  QML_ANONYMOUS

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)

 public:
  explicit PaneState(QObject* parent = nullptr) : QObject(parent) {}

  QObject* model() const;
  // Follows `model` (an AppModel; anything else is taken as none) from now on.
  void setModel(QObject* model);

  Q_SIGNAL void modelChanged();

 protected:
  // Called after the model changed, before modelChanged is announced; `old` is the model followed before.
  virtual void modelReplaced(AppModel* old) { (void)old; }

  QPointer<AppModel> model_;
};

}  // namespace orvik
