#include <algorithm>

#include <QPointer>

#include "AppModel/AppModel.hpp"

namespace orvik {

using namespace sundrelane;

void AppModel::saveConversation(Conversation conversation) {
  // An unlocked locked chat never reaches the disk in the clear: it is sealed with the key it has now.
  std::optional<ChatSave::Seal> seal;
  const auto key = chatKeys_.find(conversation.id);
  const auto record = lockRecords_.find(conversation.id);
  if (key != chatKeys_.end() && record != lockRecords_.end())
    seal = ChatSave::Seal{record->second, key->second, hiddenIDs_.contains(conversation.id)};
  queueSave(ChatSave{std::move(conversation), std::move(seal), "Couldn’t save your conversation: "});
}

void AppModel::queueSave(ChatSave save) {
  if (!store_) return;
  const Uuid id = save.conversation.id;
  auto [entry, isNew] = saveQueues_.try_emplace(id);
  entry->second = std::move(save);
  if (isNew) runSaves(id);
}

QCoro::Task<> AppModel::runSaves(Uuid id) {
  QPointer<AppModel> self(this);
  while (true) {
    const auto entry = saveQueues_.find(id);
    if (entry == saveQueues_.end()) co_return;
    if (!entry->second) {
      saveQueues_.erase(entry);
      co_return;
    }
    const std::string failurePrefix = entry->second->failurePrefix;
    // Any thread: the write gets its own copy of the chat and its lock.
    auto saving = onPool([store = store_, save = std::move(*entry->second)] {
      if (save.seal) store->saveLocked(save.conversation, save.seal->record, save.seal->key, save.seal->hidden);
      else store->save(save.conversation);
    });
    entry->second.reset();
    const auto saved = co_await saving;
    if (!self) co_return;
    if (!saved) setErrorMessage(failurePrefix + saved.error().sentence());
  }
}

}  // namespace orvik
