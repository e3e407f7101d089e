#include "SettingsState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

SettingsState::SettingsState(SettingsHost& host, QObject* parent) : QObject(parent), host_(host) {}

SettingsState* SettingsState::create(QQmlEngine* engine, QJSEngine*) {
  return stateOf<SettingsState>(engine, "orvikSettingsState");
}

void SettingsState::expose(QQmlEngine& engine, SettingsState& state) { exposeState(engine, "orvikSettingsState", state); }

}  // namespace orvik
