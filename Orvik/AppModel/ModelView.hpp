#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <initializer_list>

#include "AppModel/ModelLink.hpp"

namespace orvik {

// The base of a screen's view model: it follows one AppModel, given by its QML as `model`, through a
// ModelLink. A view names its groups of properties that change apart (the chat, the provider, the lock,
// ...), one change signal each, and ties each group to the model's change signals in follow(), so that a
// binding re-reads its group alone. Main thread only.
class ModelView : public QObject {
  Q_OBJECT
  QML_ANONYMOUS

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)

 public:
  explicit ModelView(QObject* parent = nullptr) : QObject(parent) {}

  QObject* model() const { return link_.get(); }
  // Follows `model` (an AppModel; anything else is taken as none) from now on.
  void setModel(QObject* model);

  Q_SIGNAL void modelChanged();

 protected:
  using Change = ModelChange;

  // Ties the followed model's change signals to the view's groups with group(); called whenever the model
  // is replaced (by another or by none), after the old model's connections are dropped.
  virtual void follow() {}

  // Emits `signal` of this view on each of `changes` of the followed model, and once now, as a new model
  // changes the whole group.
  template <class View>
  void group(std::initializer_list<Change> changes, void (View::*signal)()) {
    auto* view = static_cast<View*>(this);
    link_.on(changes, view, signal);
    emit(view->*signal)();
  }

  AppModel* appModel() const { return link_.get(); }
  ModelLink& link() { return link_; }

 private:
  ModelLink link_;
};

}  // namespace orvik
