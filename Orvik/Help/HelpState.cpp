/*
 * Binds the help state to its host, which must outlive it.
 */
#include "Help/HelpState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

HelpState::HelpState(HelpHost& host, QObject* parent) : QObject(parent), host_(host) {}

}  // namespace orvik
