#include "Chat/ChatScreenState.hpp"

#include "Base/StateSingleton.hpp"

namespace orvik {

ChatScreenState::ChatScreenState(ChatScreenHost& host, QObject* parent) : QObject(parent), host_(host) {}

ChatScreenState* ChatScreenState::create(QQmlEngine* engine, QJSEngine*) {
  return stateOf<ChatScreenState>(engine, "orvikChatScreenState");
}

void ChatScreenState::expose(QQmlEngine& engine, ChatScreenState& state) {
  exposeState(engine, "orvikChatScreenState", state);
}

}  // namespace orvik
