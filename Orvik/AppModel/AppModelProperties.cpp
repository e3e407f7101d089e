// The setters and QML forms of the property table, generated here once.
#include "AppModel/AppModel.hpp"

namespace orvik {

template <class T>
void AppModel::settingStored(T AppModel::*field) {
  if constexpr (std::is_same_v<T, bool>) {
    if (field == &AppModel::vpnKillSwitch_) applyNetworkGate();
  } else if constexpr (std::is_same_v<T, types::Int>) {
    if (field == &AppModel::historyLimit_) applyHistoryLimit();
  } else if constexpr (std::is_same_v<T, types::OptionalShortcut>) {
    registerHotkey(field == &AppModel::globalShortcut_ ? globalHotkeyID : voiceHotkeyID);
  }
}

#define ORVIK_DEFINE_QML_FORMS(Type, name, Name)                                 \
  QVariant AppModel::name##ForQml() const { return toQml(name##_); }             \
  void AppModel::set##Name##FromQml(const QVariant& value) {                     \
    if (auto converted = fromQml<Type>(value)) set##Name(std::move(*converted)); \
    else refuseFromQml(#name, value);                                            \
  }

#define ORVIK_DEFINE_OBSERVED(Type, name, Name, initial, rule) \
  ORVIK_DEFINE_QML_FORMS(Type, name, Name)                     \
  void AppModel::set##Name(Type value) { assign<rule>(name##_, std::move(value), &AppModel::name##Changed); }

#define ORVIK_DEFINE_REACTING(Type, name, Name, initial, rule)          \
  ORVIK_DEFINE_QML_FORMS(Type, name, Name)                              \
  void AppModel::set##Name(Type value) {                                \
    Type old = name##_;                                                 \
    assign<rule>(name##_, std::move(value), &AppModel::name##Changed);  \
    name##Assigned(old);                                                \
  }

#define ORVIK_DEFINE_SETTING(Type, name, Name, fallback, Form)                       \
  ORVIK_DEFINE_QML_FORMS(Type, name, Name)                                           \
  void AppModel::set##Name(Type value) {                                             \
    assign<Publish::ifChanged>(name##_, std::move(value), &AppModel::name##Changed); \
    writeSetting<Form>(#name, name##_);                                              \
    settingStored(&AppModel::name##_);                                               \
  }

ORVIK_OBSERVED(ORVIK_DEFINE_OBSERVED)
ORVIK_REACTING(ORVIK_DEFINE_REACTING)
ORVIK_SETTINGS(ORVIK_DEFINE_SETTING)

}  // namespace orvik
