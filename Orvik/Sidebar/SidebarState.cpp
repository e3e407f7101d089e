/*
 * Keeps the host by reference, so the host must outlive this state.
 */
#include "Sidebar/SidebarState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

SidebarState::SidebarState(SidebarHost& host, QObject* parent) : QObject(parent), host_(host) {}

}  // namespace orvik
