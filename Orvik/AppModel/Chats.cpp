#include <algorithm>

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "AppModel/AppModel.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// Writes one chat; gives the failure's sentence, or nothing when it was written. Any thread.
std::optional<std::string> saveOnce(std::shared_ptr<TranscriptStore> store, Conversation conversation) {
  try {
    store->save(conversation);
    return std::nullopt;
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
}

}  // namespace

void AppModel::saveConversation(Conversation conversation) {
  if (!store_) return;
  const Uuid id = conversation.id;
  auto [entry, isNew] = saveQueues_.try_emplace(id);
  entry->second = std::move(conversation);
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
    Conversation conversation = std::move(*entry->second);
    entry->second.reset();
    QFuture<std::optional<std::string>> saving = QtConcurrent::run(saveOnce, store_, std::move(conversation));
    std::optional<std::string> failure;
    failure = co_await saving;
    if (!self) co_return;
    if (failure) setErrorMessage("Couldn’t save your conversation: " + *failure);
  }
}

}  // namespace orvik
