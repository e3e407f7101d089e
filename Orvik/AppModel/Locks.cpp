// Password-locked chats on the chat list: which chats are listed, and sealing an unlocked chat again.
#include <QCoroTimer>
#include <QPointer>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Records/ChatList.hpp"

namespace orvik {

using namespace std::chrono_literals;
using namespace sundrelane;

std::vector<Conversation> AppModel::visibleConversations() const {
  return ChatList::visibleConversations(conversations_, hiddenIDs_, hiddenRevealed_, selectedID_);
}

std::vector<LockedChatHeader> AppModel::visibleLockedHeaders() const {
  return ChatList::visibleLockedHeaders(lockedHeaders_, conversations_);
}

void AppModel::lockNow(const Uuid& id) {
  if (!store_) return;
  const auto record = lockRecords_.find(id);
  const auto key = chatKeys_.find(id);
  const auto open = findConversation(id);
  if (record == lockRecords_.end() || key == chatKeys_.end() || open == conversations_.end()) return;

  const bool hidden = hiddenIDs_.contains(id);
  ChatSave sealed{*open, ChatSave::Seal{record->second, std::move(key->second), hidden},
                  "Couldn’t lock the chat safely: "};
  chatKeys_.erase(key);
  modifyConversations([&](ConversationList& list) {
    std::erase_if(list, [&](const Conversation& chat) { return chat.id == id; });
  });
  LockedHeaderMap headers = lockedHeaders_;
  headers[id] = LockedChatHeader{id, currentDate(), hidden};
  setLockedHeaders(std::move(headers));
  // The reasoning kept with the chat's answers is keyed by the chat's id text, "#" and the index.
  const std::string prefix = id.string();
  ThoughtMap kept = thoughts_;
  std::erase_if(kept, [&](const auto& entry) { return entry.first.starts_with(prefix); });
  setThoughts(std::move(kept));
  // Memory is sealed now; the file follows after any save of the chat that is still waiting.
  queueSave(std::move(sealed));
}

void AppModel::lockWhenLeft(const Uuid& id) {
  if (!chatKeys_.contains(id)) return;
  // A revealed hidden chat stays open until it is hidden again.
  if (hiddenRevealed_.contains(id)) return;
  // A reply still streaming into the chat seals it when it ends (finish).
  if (reply_.streamingConvoID() == id) return;
  if (isRetrieving_) return;
  lockNow(id);
}

QCoro::Task<> AppModel::lockNowAndMoveOn(Uuid id) {
  QPointer<AppModel> self(this);
  if (reply_.streamingConvoID() == id || retrievingConvoID_ == id || waitingConvoID_ == id) {
    // Stopped, the reply ends with what came stored in the chat, so the sealed copy holds it; a send that
    // had not started its reply gives its text back.
    stop();
    while (self && reply_.streamingConvoID() == id) {
      QCoro::Task<> pause = QCoro::sleepFor(5ms);
      co_await pause;
    }
    if (!self) co_return;
  }
  lockNow(id);
  // A user who went to another chat meanwhile keeps that choice.
  if (selectedID_ != id) co_return;
  setSelectedID(ChatList::selectionAfterLocking(visibleConversations(), visibleLockedHeaders(), id));
}

}  // namespace orvik
