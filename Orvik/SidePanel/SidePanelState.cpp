#include "SidePanel/SidePanelState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

SidePanelState::SidePanelState(SidePanelHost& host, QObject* parent) : QObject(parent), host_(host) {}

}  // namespace orvik
