// The setters and QML forms of the settings table, generated here once, and the start-up read.
#include "Base/Preferences.hpp"

#include "AppModel/QmlValue.hpp"
#include "Base/StateSingleton.hpp"

namespace orvik {

Preferences::Preferences(std::shared_ptr<sundrelane::SettingsStore> store, Hooks hooks, QObject* parent)
    : QObject(parent), store_(std::move(store)), hooks_(std::move(hooks)) {}

void Preferences::expose(QQmlEngine& engine, Preferences& preferences) {
  exposeState(engine, "orvikPreferences", preferences);
}

Preferences* Preferences::of(QQmlEngine* engine) { return stateOf<Preferences>(engine, "orvikPreferences"); }

void Preferences::restore() {
  // The appearance is taken as stored, without writing it back.
  if (const auto value = Raw<AppearanceChoice>::read(*store_, "appearance", appearance_))
    assign(appearance_, *value, &Preferences::appearanceChanged);
  if (hooks_.restored) hooks_.restored(Setting::appearance);
#define ORVIK_RESTORE_SETTING(Type, name, Name, fallback, Form)                 \
  if constexpr (Setting::name != Setting::appearance) {                         \
    restoreOne<Form, Type>(#name, fallback, &Preferences::set##Name);           \
    if (hooks_.restored) hooks_.restored(Setting::name);                        \
  }
  ORVIK_SETTINGS(ORVIK_RESTORE_SETTING)
#undef ORVIK_RESTORE_SETTING
}

void Preferences::dropShortcut(Setting shortcut) {
  if (shortcut == Setting::globalShortcut) assign(globalShortcut_, OptionalShortcut{}, &Preferences::globalShortcutChanged);
  else if (shortcut == Setting::voiceShortcut) assign(voiceShortcut_, OptionalShortcut{}, &Preferences::voiceShortcutChanged);
}

#define ORVIK_DEFINE_SETTING(Type, name, Name, fallback, Form)                       \
  ORVIK_DEFINE_QML_FORM(Preferences, "AppModel.preferences", Type, name, Name)       \
  void Preferences::set##Name(Type value) {                                          \
    assign(name##_, std::move(value), &Preferences::name##Changed);                  \
    write<Form>(#name, name##_);                                                     \
    stored(Setting::name);                                                           \
  }

ORVIK_SETTINGS(ORVIK_DEFINE_SETTING)

}  // namespace orvik
