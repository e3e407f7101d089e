/*
 * Binds the state to its host, which has to outlive it.
 */
#include "Main/MainState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

MainState::MainState(MainHost& host, QObject* parent) : QObject(parent), host_(host) {}

}  // namespace orvik
