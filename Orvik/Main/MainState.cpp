#include "Main/MainState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

MainState::MainState(MainHost& host, QObject* parent) : QObject(parent), host_(host) {}

MainState* MainState::create(QQmlEngine* engine, QJSEngine*) { return stateOf<MainState>(engine, "orvikMainState"); }

void MainState::expose(QQmlEngine& engine, MainState& state) { exposeState(engine, "orvikMainState", state); }

}  // namespace orvik
