#pragma once

#include <QObject>
#include <QPointer>

#include <variant>
#include <vector>

#include "AppModel/AppModel.hpp"
#include "Base/StateLink.hpp"

namespace orvik {

// A change signal of the AppModel or of one of its sub-objects (its preferences, its notices) or of the models,
// the send pipeline (with its reply stream) and the outbound guard it links, so that one list can name changes
// of all of them.
class ModelChange {
 public:
  ModelChange(void (AppModel::*signal)()) : signal_(signal) {}
  ModelChange(void (Preferences::*signal)()) : signal_(signal) {}
  ModelChange(void (Notices::*signal)()) : signal_(signal) {}
  ModelChange(void (ReplyStream::*signal)()) : signal_(signal) {}
  ModelChange(void (ModelSource::*signal)()) : signal_(signal) {}
  ModelChange(void (SendPipeline::*signal)()) : signal_(signal) {}
  ModelChange(void (GuardState::*signal)()) : signal_(signal) {}

  // Connects the signal of `model` (or of its sub-object) to `slot` of `receiver`.
  template <class Receiver, class Slot>
  QMetaObject::Connection connect(AppModel& model, Receiver* receiver, Slot slot) const {
    return std::visit([&](auto signal) { return QObject::connect(&sender(model, signal), signal, receiver, slot); },
                      signal_);
  }

 private:
  static AppModel& sender(AppModel& model, void (AppModel::*)()) { return model; }
  static Preferences& sender(AppModel& model, void (Preferences::*)()) { return model.preferences(); }
  static Notices& sender(AppModel& model, void (Notices::*)()) { return model.notices(); }
  static ReplyStream& sender(AppModel& model, void (ReplyStream::*)()) { return model.sending().reply(); }
  static ModelSource& sender(AppModel& model, void (ModelSource::*)()) { return model.models(); }
  static SendPipeline& sender(AppModel& model, void (SendPipeline::*)()) { return model.sending(); }
  static GuardState& sender(AppModel& model, void (GuardState::*)()) { return model.guard(); }

  std::variant<void (AppModel::*)(), void (Preferences::*)(), void (Notices::*)(), void (ReplyStream::*)(),
               void (ModelSource::*)(), void (SendPipeline::*)(), void (GuardState::*)()>
      signal_;
};

// The AppModel a helper of a screen follows, with the connections it keeps to it: following another
// model (or none) drops every connection to the old one. Main thread only.
class ModelLink : public orvik::StateLink<AppModel> {
 public:
  using StateLink<AppModel>::on;

  // Runs `slot` of `receiver` on each of `changes` of the followed model or its sub-objects; nothing
  // without a model.
  template <class Receiver, class Slot>
  void on(std::initializer_list<ModelChange> changes, Receiver* receiver, Slot slot) {
    if (!get()) return;
    for (const auto& change : changes) keep(change.connect(*get(), receiver, slot));
  }
};

}  // namespace orvik
