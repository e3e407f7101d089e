// The open chats and the lock state as the model reaches them, through the links the App sets.
#include "AppModel/AppModel.hpp"
#include "Base/NoChats.hpp"

namespace orvik {

using namespace sundrelane;

ChatLocks& AppModel::locks() const {
  return locks_ ? *locks_ : ChatLocks::none();
}

void AppModel::linkLocks(ChatLocks* locks) { locks_ = locks; }

Chats& AppModel::chats() const {
  static NoChats none;
  return chats_ ? *chats_ : none;
}

}  // namespace orvik
