#pragma once

#include <type_traits>
#include <utility>

#include "Base/Publish.hpp"

// One value of a feature state's table, X(Type, name, Name, initial value, Publish rule), declared inside
// the state's class: a getter, a setter that stores the value and publishes its change as the rule says
// (`always` for the types without equality, such as store handles), and its change signal.
#define ORVIK_STATE_VALUE(Type, name, Name, initial, rule)                                              \
 public:                                                                                               \
  const Type& name() const noexcept { return name##_; }                                                \
  void set##Name(Type value) {                                                                         \
    using Self = std::remove_pointer_t<decltype(this)>;                                                \
    ::orvik::publish<::orvik::Publish::rule>(*this, name##_, std::move(value), &Self::name##Changed); \
  }                                                                                                    \
  Q_SIGNAL void name##Changed();                                                                       \
                                                                                                       \
 private:                                                                                              \
  Type name##_ = initial;
