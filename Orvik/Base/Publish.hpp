#pragma once

#include <QObject>

#include <utility>

namespace orvik {

// When an assignment publishes a change.
enum class Publish {
  ifChanged,  // only when the new value differs from the old
  always,     // on every assignment: the type has no equality (store handles, records without one)
};

// Stores `value` in `owner`'s `field` and emits `owner`'s `changed` as `rule` says.
template <Publish rule, class Owner, class T>
void publish(Owner& owner, T& field, T value, void (Owner::*changed)()) {
  if constexpr (rule == Publish::ifChanged) {
    const bool same = field == value;
    field = std::move(value);
    if (!same) emit(owner.*changed)();
  } else {
    field = std::move(value);
    emit(owner.*changed)();
  }
}

}  // namespace orvik

// Declares, inside a state's class, one value of its table: a getter, a setter (which the state's source
// defines with `publish`), the change signal and the field, starting at `initial`.
#define ORVIK_DECLARE_STATE_VALUE(Type, name, Name, initial) \
 public:                                                     \
  const Type& name() const noexcept { return name##_; }      \
  void set##Name(Type value);                                \
  Q_SIGNAL void name##Changed();                             \
                                                             \
 private:                                                    \
  Type name##_ = initial;
