#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <initializer_list>
#include <vector>

namespace orvik {

// The base of a screen's view model that follows one state object, given by its QML as `model` (a feature
// state; anything not of the state's type is taken as none). A view names its groups of properties that
// change apart, one change signal each, and ties each group to the state's change signals in follow(), so
// that a binding re-reads its group alone. Main thread only.
class StateView : public QObject {
  Q_OBJECT
  QML_ANONYMOUS

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)

 public:
  QObject* model() const { return model_.data(); }
  // Follows `model` from now on, when it is of the view's state type; anything else is taken as none.
  void setModel(QObject* model);

  Q_SIGNAL void modelChanged();

 protected:
  // A view of states of the type `state` describes.
  StateView(const QMetaObject& state, QObject* parent) : QObject(parent), stateType_(state) {}
  ~StateView() override { drop(); }

  // Ties the followed state's change signals to the view's groups with group(); called whenever the state
  // is replaced (by another or by none), after the old state's connections are dropped.
  virtual void follow() {}

  // Emits `signal` of this view on each of `changes` of `sender` (nothing without one), and once now, as a
  // new state changes the whole group.
  template <class Sender, class View>
  void group(Sender* sender, std::initializer_list<void (Sender::*)()> changes, void (View::*signal)()) {
    auto* view = static_cast<View*>(this);
    if (sender)
      for (const auto change : changes) connections_.push_back(connect(sender, change, view, signal));
    emit(view->*signal)();
  }
  // Emits `signal` of this view on each of `changes` of `sender` until the state is replaced; nothing
  // without a sender. For a group that follows more than one sender, with group() for the last.
  template <class Sender, class View>
  void on(Sender* sender, std::initializer_list<void (Sender::*)()> changes, void (View::*signal)()) {
    auto* view = static_cast<View*>(this);
    if (sender)
      for (const auto change : changes) connections_.push_back(connect(sender, change, view, signal));
  }

 private:
  void drop();

  const QMetaObject& stateType_;
  QPointer<QObject> model_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace orvik
