#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

#include "AppModel/AppModel.hpp"

namespace orvik {

// The AppModel a helper of a screen follows, with the connections it keeps to it: following another
// model (or none) drops every connection to the old one. Main thread only.
class ModelLink {
 public:
  ModelLink() = default;
  ModelLink(const ModelLink&) = delete;
  ModelLink& operator=(const ModelLink&) = delete;
  ~ModelLink() { drop(); }

  // Follows `model` (an AppModel; anything else is taken as none). False when it was already followed.
  bool follow(QObject* model) {
    auto* next = qobject_cast<AppModel*>(model);
    if (next == model_) return false;
    drop();
    model_ = next;
    return true;
  }

  // Runs `slot` of `receiver` on each of `changes` of the followed model; nothing without one.
  template <class Receiver, class Slot>
  void on(std::initializer_list<void (AppModel::*)()> changes, Receiver* receiver, Slot slot) {
    if (!model_) return;
    for (auto change : changes) connections_.push_back(QObject::connect(model_.data(), change, receiver, slot));
  }

  // Runs `slot` (a member of `receiver`, or a callable) on `signal` of the followed model, whatever its
  // arguments; nothing without a model.
  template <class Signal, class Receiver, class Slot>
  void on(Signal signal, Receiver* receiver, Slot slot) {
    if (model_) connections_.push_back(QObject::connect(model_.data(), signal, receiver, slot));
  }

  // The same for changes of the followed model's reply stream.
  template <class Receiver, class Slot>
  void on(std::initializer_list<void (ReplyStream::*)()> changes, Receiver* receiver, Slot slot) {
    if (!model_) return;
    for (auto change : changes) connections_.push_back(QObject::connect(&model_->reply(), change, receiver, slot));
  }

  AppModel* get() const { return model_.data(); }
  AppModel* operator->() const { return model_.data(); }
  AppModel& operator*() const { return *model_; }
  explicit operator bool() const { return !model_.isNull(); }

 private:
  void drop() {
    for (const auto& connection : connections_) QObject::disconnect(connection);
    connections_.clear();
  }

  QPointer<AppModel> model_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace orvik
