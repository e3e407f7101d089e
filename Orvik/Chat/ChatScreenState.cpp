#include "Chat/ChatScreenState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

ChatScreenState::ChatScreenState(ChatScreenHost& host, QObject* parent) : QObject(parent), host_(host) {}

}  // namespace orvik
