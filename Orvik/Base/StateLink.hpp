#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

namespace orvik {

// The state object (a feature state, or the app model) a view model follows, with the connections it keeps
// to it: following another (or none) drops every connection to the old one. Main thread only.
template <class State>
class StateLink {
 public:
  StateLink() = default;
  StateLink(const StateLink&) = delete;
  StateLink& operator=(const StateLink&) = delete;
  ~StateLink() { drop(); }

  // Follows `state` (a State; anything else is taken as none). False when it was already followed.
  bool follow(QObject* state) {
    auto* next = qobject_cast<State*>(state);
    if (next == state_) return false;
    drop();
    state_ = next;
    return true;
  }

  // Runs `slot` (a member of `receiver`, or a callable) on `signal` of the followed state, whatever its
  // arguments; nothing without a state.
  template <class Signal, class Receiver, class Slot>
  void on(Signal signal, Receiver* receiver, Slot slot) {
    if (state_) connections_.push_back(QObject::connect(state_.data(), signal, receiver, slot));
  }

  // Keeps `connection` until the state is replaced.
  void keep(QMetaObject::Connection connection) { connections_.push_back(std::move(connection)); }

  State* get() const { return state_.data(); }
  State* operator->() const { return state_.data(); }
  State& operator*() const { return *state_; }
  explicit operator bool() const { return !state_.isNull(); }

 private:
  void drop() {
    for (const auto& connection : connections_) QObject::disconnect(connection);
    connections_.clear();
  }

  QPointer<State> state_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace orvik
