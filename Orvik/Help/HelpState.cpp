#include "Help/HelpState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

HelpState::HelpState(HelpHost& host, QObject* parent) : QObject(parent), host_(host) {}

HelpState* HelpState::create(QQmlEngine* engine, QJSEngine*) { return stateOf<HelpState>(engine, "orvikHelpState"); }

void HelpState::expose(QQmlEngine& engine, HelpState& state) { exposeState(engine, "orvikHelpState", state); }

}  // namespace orvik
