#include "SidePanel/SidePanelState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

SidePanelState::SidePanelState(SidePanelHost& host, QObject* parent) : QObject(parent), host_(host) {}

SidePanelState* SidePanelState::create(QQmlEngine* engine, QJSEngine*) {
  return stateOf<SidePanelState>(engine, "orvikSidePanelState");
}

void SidePanelState::expose(QQmlEngine& engine, SidePanelState& state) {
  exposeState(engine, "orvikSidePanelState", state);
}

}  // namespace orvik
