#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <type_traits>

#include "Base/StateLink.hpp"
#include "SettingsState.hpp"

namespace orvik {

// The base of a settings pane's view model: it follows the settings state, given by its QML as `model`,
// and ties that state's change signals, or those of the preferences and models it reaches, to its own in
// follow(). Main thread only.
class PaneView : public QObject {
  Q_OBJECT
  QML_ANONYMOUS

  Q_PROPERTY(orvik::SettingsState* model READ model WRITE setModel NOTIFY modelChanged)

 public:
  explicit PaneView(QObject* parent = nullptr) : QObject(parent) {}

  SettingsState* model() const { return link_.get(); }
  // Follows `state` (or none) from now on.
  void setModel(SettingsState* state);

  Q_SIGNAL void modelChanged();

 protected:
  // Ties the followed state's changes to the view's own with on(); called whenever the state is replaced
  // (by another or by none), after the old state's connections are dropped.
  virtual void follow() {}

  // Runs `slot` of `view` on `change` of the followed state, its preferences or its models; nothing
  // without a state.
  template <class Sender, class View, class Slot>
  void on(void (Sender::*change)(), View* view, Slot slot) {
    if (link_) link_.keep(QObject::connect(&senderOf<Sender>(), change, view, slot));
  }

  SettingsState* state() const { return link_.get(); }

 private:
  template <class Sender>
  Sender& senderOf() const {
    if constexpr (std::is_same_v<Sender, Preferences>) return link_->preferences();
    else if constexpr (std::is_same_v<Sender, ModelSource>) return link_->models();
    else return *link_;
  }

  StateLink<SettingsState> link_;
};

}  // namespace orvik
