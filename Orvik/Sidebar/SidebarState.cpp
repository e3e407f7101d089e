#include "Sidebar/SidebarState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

SidebarState::SidebarState(SidebarHost& host, QObject* parent) : QObject(parent), host_(host) {}

SidebarState* SidebarState::create(QQmlEngine* engine, QJSEngine*) {
  return stateOf<SidebarState>(engine, "orvikSidebarState");
}

void SidebarState::expose(QQmlEngine& engine, SidebarState& state) { exposeState(engine, "orvikSidebarState", state); }

}  // namespace orvik
