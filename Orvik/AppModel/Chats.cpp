#include <algorithm>
#include <coroutine>
#include <stdexcept>

#include <QPointer>

#include "AppModel/AppModel.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// Resumes the waiting coroutine with the outcome of one write, given to the waiter that `attach` hands on.
struct WriteEnded {
  std::function<void(std::function<void(const JobResult<void>&)>)> attach;
  std::optional<JobResult<void>> outcome;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    attach([this, waiting](const JobResult<void>& ended) {
      outcome = ended;
      waiting.resume();
    });
  }
  JobResult<void> await_resume() { return std::move(*outcome); }
};

}  // namespace

void AppModel::saveConversation(Conversation conversation) {
  queueSave(ChatSave{std::move(conversation), "Couldn’t save your conversation: ", {}});
}

void AppModel::queueSave(ChatSave save) {
  if (!store_) {
    const JobResult<void> refused(JobError(std::make_exception_ptr(std::runtime_error("no conversation store"))));
    for (const auto& waiter : save.waiters) waiter(refused);
    return;
  }
  const Uuid id = save.conversation.id;
  if (deleted_.contains(id)) {
    const JobResult<void> refused(JobError(std::make_exception_ptr(std::runtime_error("the chat was deleted"))));
    for (const auto& waiter : save.waiters) waiter(refused);
    return;
  }
  auto [entry, isNew] = saveQueues_.try_emplace(id);
  if (entry->second) {
    // The newer copy is written in place of the waiting one, for both callers.
    auto& earlier = entry->second->waiters;
    save.waiters.insert(save.waiters.begin(), std::make_move_iterator(earlier.begin()),
                        std::make_move_iterator(earlier.end()));
  }
  entry->second = std::move(save);
  if (isNew) runSaves(id);
}

QCoro::Task<JobResult<void>> AppModel::saveAndWait(Conversation conversation) {
  // Named, not a temporary of the co_await: GCC 12 destroys such a temporary twice.
  WriteEnded ended{[this, chat = std::move(conversation)](auto waiter) mutable {
                     queueSave(ChatSave{std::move(chat), {}, {std::move(waiter)}});
                   },
                   {}};
  co_return co_await ended;
}

std::function<void()> AppModel::chatWrite(ChatSave save) const {
  // Decided now, so a lock taken or dropped since the save was asked is what the file gets: an unlocked
  // locked chat never reaches the disk in the clear, and a chat whose lock came off is not sealed again.
  const Uuid id = save.conversation.id;
  ChatLocks::Writing writing = locks().writingOf(id);
  const bool unseal = writing.unseal;
  std::optional<ChatLocks::Writing::Seal> seal = std::move(writing.seal);
  // Any thread: the write gets its own copy of the chat and its lock.
  return [store = store_, conversation = std::move(save.conversation), seal = std::move(seal), unseal] {
    if (unseal) store->removeLock(conversation);
    else if (seal) store->saveLocked(conversation, seal->record, seal->key, seal->hidden);
    else store->save(conversation);
  };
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
    // Taken out first: the write below takes the save itself.
    const std::vector<std::function<void(const JobResult<void>&)>> waiters = std::move(entry->second->waiters);
    const std::string failurePrefix = entry->second->failurePrefix;
    auto saving = onPool(chatWrite(std::move(*entry->second)));
    entry->second.reset();
    const auto saved = co_await saving;
    // Waiters are told even when the model is gone: they find that out themselves.
    for (const auto& waiter : waiters) waiter(saved);
    if (!self) co_return;
    if (waiters.empty() && !saved) setErrorMessage(failurePrefix + saved.error().sentence());
  }
}

}  // namespace orvik
