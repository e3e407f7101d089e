#include "SettingsState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

SettingsState::SettingsState(AppContext context, SettingsHost& host, QObject* parent)
    : QObject(parent), context_(std::move(context)), host_(host) {
  if (context_.notices)
    connect(context_.notices.data(), &Notices::errorChanged, this, &SettingsState::errorMessageChanged);
}

SettingsState* SettingsState::create(QQmlEngine* engine, QJSEngine*) {
  return stateOf<SettingsState>(engine, "orvikSettingsState");
}

std::optional<std::string> SettingsState::errorMessage() const {
  return context_.notices ? context_.notices->error() : std::nullopt;
}

void SettingsState::expose(QQmlEngine& engine, SettingsState& state) { exposeState(engine, "orvikSettingsState", state); }

}  // namespace orvik
