// Password-locked and hidden chats: which chats are listed and searchable, and the operations that lock a
// chat, open it, take its lock off, reveal hidden chats and seal them again.
#include <QClipboard>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Records/ChatList.hpp"
#include "Records/ChatLock.hpp"
#include "Records/LockTexts.hpp"

namespace orvik {

using namespace std::chrono_literals;
using namespace sundrelane;

namespace {

// Key derivations run here, as many at once as there are cores, so that a reveal over many hidden chats
// never holds up the saves and reads that share the global pool.
QThreadPool& keyDerivations() {
  static QThreadPool* pool = [] {
    auto* made = new QThreadPool();
    made->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    return made;
  }();
  return *pool;
}

// A password or recovery code shared with work on the thread pool, wiped when the last holder lets go.
struct Secret {
  std::string text;
  ~Secret() { Crypto::wipe(text); }
};

// Takes over `typed`: the text moves into a shared holder and the caller's copy is wiped.
std::shared_ptr<const Secret> heldSecret(std::string& typed) {
  auto held = std::make_shared<Secret>(Secret{typed});
  Crypto::wipe(typed);
  return held;
}

// A sealed chat opened with its secret: its record (read from its file), its key and its conversation.
struct Opened {
  LockRecord record;
  Crypto::SecureBytes key;
  Conversation conversation;
};

// Opens the sealed chat `id` of `store` with `secret`, as a password or as a recovery code. Any thread;
// throws what the store and ChatLock throw.
Opened openSealed(TranscriptStore& store, const Uuid& id, std::string_view secret, bool isRecoveryCode) {
  LockRecord record = store.lockRecord(id);
  Crypto::SecureBytes key = isRecoveryCode ? ChatLock::unlock(record, ChatLock::RecoveryPhrase{secret})
                                           : ChatLock::unlock(record, ChatLock::Password{secret});
  Conversation conversation = store.openLocked(id, key);
  return Opened{std::move(record), std::move(key), std::move(conversation)};
}

// Makes the sealed chat `id` that `chat` opened an unlocked one in `model`: its record and key held, its
// header gone, and its conversation first in the list unless it is open already.
void takeOpened(AppModel& model, const Uuid& id, Opened chat) {
  auto records = model.lockRecords();
  records[id] = std::move(chat.record);
  model.setLockRecords(std::move(records));
  model.holdChatKey(id, std::move(chat.key));
  auto headers = model.lockedHeaders();
  headers.erase(id);
  model.setLockedHeaders(std::move(headers));
  if (model.findConversation(id) == model.conversations().end())
    model.modifyConversations([&](auto& list) { list.insert(list.begin(), std::move(chat.conversation)); });
}

}  // namespace

// ---- The lists ------------------------------------------------------------------------------------------

void AppModel::watchChatLists() {
  for (auto changed : {&AppModel::conversationsChanged, &AppModel::hiddenIDsChanged, &AppModel::hiddenRevealedChanged,
                       &AppModel::selectedIDChanged})
    connect(this, changed, this, [this] { visiblePositions_.reset(); });
  for (auto changed : {&AppModel::conversationsChanged, &AppModel::lockedHeadersChanged})
    connect(this, changed, this, [this] { visibleHeaders_.reset(); });
  for (auto changed : {&AppModel::conversationsChanged, &AppModel::lockRecordsChanged, &AppModel::lockedHeadersChanged,
                       &AppModel::hiddenIDsChanged})
    connect(this, changed, this, [this] { searchablePositions_.reset(); });
}

std::vector<const Conversation*> AppModel::chatsAt(const std::vector<std::size_t>& positions) const {
  std::vector<const Conversation*> out;
  out.reserve(positions.size());
  for (const std::size_t i : positions)
    if (i < conversations_.size()) out.push_back(&conversations_[i]);
  return out;
}

bool AppModel::isHiddenFromList(const Uuid& id) const {
  return ChatList::isHiddenFromList(id, hiddenIDs_, hiddenRevealed_, selectedID_);
}

std::vector<const Conversation*> AppModel::visibleConversations() const {
  if (!visiblePositions_)
    visiblePositions_ = ChatList::visibleConversations(conversations_, hiddenIDs_, hiddenRevealed_, selectedID_);
  return chatsAt(*visiblePositions_);
}

const std::vector<LockedChatHeader>& AppModel::visibleLockedHeaders() const {
  if (!visibleHeaders_) visibleHeaders_ = ChatList::visibleLockedHeaders(lockedHeaders_, conversations_);
  return *visibleHeaders_;
}

std::vector<const Conversation*> AppModel::searchableConversations() const {
  if (!searchablePositions_)
    searchablePositions_ = ChatList::searchableConversations(conversations_, lockRecords_, lockedHeaders_, hiddenIDs_);
  return chatsAt(*searchablePositions_);
}

// ---- One lock operation at a time --------------------------------------------------------------------------

struct AppModel::LockTurn {
  AppModel& model;

  bool await_ready() noexcept {
    if (model.lockTurnTaken_) return false;
    model.lockTurnTaken_ = true;
    return true;
  }
  void await_suspend(std::coroutine_handle<> waiting) { model.lockTurnWaiters_.push_back(waiting); }
  void await_resume() const noexcept {}

  // Passes the turn on when the operation holding it ends, however it ends.
  struct Held {
    QPointer<AppModel> model;
    ~Held() {
      if (model) model->passLockTurn();
    }
  };
};

AppModel::LockTurn AppModel::lockTurn() {
  setLockBusy(true);
  return LockTurn{*this};
}

void AppModel::passLockTurn() {
  if (lockTurnWaiters_.empty()) {
    lockTurnTaken_ = false;
    setLockBusy(false);
    return;
  }
  // The turn stays taken and goes to the next in line, once the operation ending now has returned.
  const std::coroutine_handle<> next = lockTurnWaiters_.front();
  lockTurnWaiters_.pop_front();
  QMetaObject::invokeMethod(this, [next] { next.resume(); }, Qt::QueuedConnection);
}

// ---- Locking, opening and taking a lock off ---------------------------------------------------------------

QCoro::Task<bool> AppModel::lockChat(Uuid id, std::string password, bool hide) {
  const auto typed = heldSecret(password);
  if (!store_) co_return false;
  const auto asked = findConversation(id);
  if (asked == conversations_.end()) co_return false;
  if (asked->isIncognito == true) {
    setLockError(std::string(LockTexts::incognitoCannotBeLocked));
    co_return false;
  }
  if (isAnswering(id)) {
    setLockError(std::string(LockTexts::waitForTheReply));
    co_return false;
  }

  QPointer<AppModel> self(this);
  // Registered before the wait for the turn, so that Cancel reaches a lock still waiting too.
  const std::uint64_t serial = ++lockSerial_;
  pendingLocks_[id] = serial;
  const auto stillWanted = [this, id, serial] {
    const auto pending = pendingLocks_.find(id);
    return pending != pendingLocks_.end() && pending->second == serial;
  };
  LockTurn turn = lockTurn();
  co_await turn;
  const LockTurn::Held held{self};
  if (!stillWanted()) co_return false;
  setLockError(std::nullopt);

  auto deriving = onPool(&keyDerivations(), [typed, cost = lockCost_] {
    return std::make_shared<const ChatLock::Created>(ChatLock::create(typed->text, cost.password, cost.recovery));
  });
  auto derived = co_await deriving;
  if (!self) co_return false;
  if (!stillWanted()) co_return false;
  pendingLocks_.erase(id);
  if (!derived) {
    setLockError(derived.error().sentence());
    co_return false;
  }
  const std::shared_ptr<const ChatLock::Created> created = std::move(derived).value();

  // The chat as it is now: what was saved while the keys were derived is sealed with it.
  const auto current = findConversation(id);
  if (!store_ || current == conversations_.end()) co_return false;
  if (current->isIncognito == true) {
    setLockError(std::string(LockTexts::incognitoCannotBeLocked));
    co_return false;
  }
  // Held before the write, so that every save of the chat from now on is sealed too; put back as it was
  // when the write fails.
  const auto oldRecord = lockRecords_.find(id) == lockRecords_.end() ? std::nullopt
                                                                      : std::optional(lockRecords_.at(id));
  const auto oldKey = chatKeys_.find(id) == chatKeys_.end() ? std::nullopt : std::optional(chatKeys_.at(id));
  const bool wasHidden = hiddenIDs_.contains(id);
  LockRecordMap records = lockRecords_;
  records[id] = created->record;
  setLockRecords(std::move(records));
  chatKeys_[id] = created->chatKey;
  if (hide && !wasHidden) {
    UuidSet hidden = hiddenIDs_;
    hidden.insert(id);
    setHiddenIDs(std::move(hidden));
  }

  QCoro::Task<JobResult<void>> writing = saveAndWait(*current);
  const JobResult<void> written = co_await writing;
  if (!self) co_return false;
  if (!written) {
    const bool stillOpen = findConversation(id) != conversations_.end();
    LockRecordMap restored = lockRecords_;
    if (oldRecord && stillOpen) restored[id] = *oldRecord; else restored.erase(id);
    setLockRecords(std::move(restored));
    if (oldKey && stillOpen) chatKeys_[id] = *oldKey; else chatKeys_.erase(id);
    if (!wasHidden) {
      UuidSet hidden = hiddenIDs_;
      hidden.erase(id);
      setHiddenIDs(std::move(hidden));
    }
    setLockError(written.error().sentence());
    co_return false;
  }
  recoveryCode_.reset();
  recoveryCode_.emplace(id, created->recoveryPhrase);
  emit recoveryCodeChanged();
  emit chatLocked(id);
  co_return true;
}

void AppModel::cancelLock(const Uuid& id) { pendingLocks_.erase(id); }

std::optional<std::string> AppModel::recoveryCodeFor(const Uuid& id) const {
  if (!recoveryCode_ || recoveryCode_->chat != id) return std::nullopt;
  return recoveryCode_->code;
}

void AppModel::clearRecoveryCode() {
  if (!recoveryCode_) return;
  recoveryCode_.reset();
  emit recoveryCodeChanged();
}

void AppModel::copyRecoveryCode(const Uuid& id) {
  const std::optional<std::string> code = recoveryCodeFor(id);
  if (!code) return;
  // Held for the comparison when the time is up, wiped with the last copy of the clearing.
  auto copied = std::make_shared<Secret>(Secret{*code});
  auto* data = new QMimeData();
  data->setText(QString::fromStdString(copied->text));
  // KDE's clipboard and the managers that follow it keep no history of an entry marked so.
  data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setMimeData(data);
  clipboardClearing_ = timers_->start(recoveryCodeClipboardTime, [copied] {
    QClipboard* board = QGuiApplication::clipboard();
    // Something the user copied since stays.
    if (board->text() == QString::fromStdString(copied->text)) board->clear();
  });
}

QCoro::Task<bool> AppModel::removeChatLock(Uuid id, std::string password) {
  const auto typed = heldSecret(password);
  const auto removable = [this, id] {
    return store_ && lockRecords_.contains(id) && findConversation(id) != conversations_.end();
  };
  if (!removable()) co_return false;
  QPointer<AppModel> self(this);
  LockTurn turn = lockTurn();
  co_await turn;
  const LockTurn::Held held{self};
  if (!removable()) co_return false;
  setLockError(std::nullopt);

  // The key only proves the password; the chat's own key is already held.
  auto proving = onPool(&keyDerivations(), [typed, record = lockRecords_.at(id)] {
    ChatLock::unlock(record, ChatLock::Password{typed->text});
  });
  const auto proved = co_await proving;
  if (!self) co_return false;
  if (!proved) {
    setLockError(proved.error().sentence());
    co_return false;
  }
  if (!removable()) co_return false;

  // Written through the chat's save queue, after any sealed save still waiting, and every save asked
  // while this one runs is written open as well.
  unsealing_.insert(id);
  QCoro::Task<JobResult<void>> writing = saveAndWait(*findConversation(id));
  const JobResult<void> written = co_await writing;
  if (!self) co_return false;
  unsealing_.erase(id);
  if (!written) {
    setLockError(written.error().sentence());
    co_return false;
  }
  LockRecordMap records = lockRecords_;
  records.erase(id);
  setLockRecords(std::move(records));
  chatKeys_.erase(id);
  UuidSet hidden = hiddenIDs_;
  hidden.erase(id);
  setHiddenIDs(std::move(hidden));
  UuidSet revealed = hiddenRevealed_;
  revealed.erase(id);
  setHiddenRevealed(std::move(revealed));
  setInfoNotice(std::string(LockTexts::lockIsOff));
  co_return true;
}

QCoro::Task<bool> AppModel::unlockChat(Uuid id, std::string secret, bool isRecoveryCode) {
  const auto typed = heldSecret(secret);
  // An empty field starts nothing: no derivation, no busy sign, the line under the field unchanged.
  if (typed->text.empty() || !store_) co_return false;
  QPointer<AppModel> self(this);
  LockTurn turn = lockTurn();
  co_await turn;
  const LockTurn::Held held{self};
  if (!store_) co_return false;
  setLockError(std::nullopt);

  auto opening = onPool(&keyDerivations(), [store = store_, id, typed, isRecoveryCode] {
    return openSealed(*store, id, typed->text, isRecoveryCode);
  });
  auto opened = co_await opening;
  if (!self) co_return false;
  if (!opened) {
    setLockError(opened.error().sentence());
    co_return false;
  }
  // A chat deleted meanwhile stays deleted.
  if (!lockedHeaders_.contains(id) && findConversation(id) == conversations_.end()) co_return false;
  takeOpened(*this, id, std::move(opened).value());
  setSidebarMode(SidebarMode::chats);
  // Leaving the chat selected before seals that one (lockWhenLeft).
  setSelectedID(id);
  co_return true;
}

// ---- Hidden chats -------------------------------------------------------------------------------------------

QCoro::Task<bool> AppModel::revealHidden(std::string password) {
  const auto typed = heldSecret(password);
  if (!store_) co_return false;
  QPointer<AppModel> self(this);
  LockTurn turn = lockTurn();
  co_await turn;
  const LockTurn::Held held{self};
  if (!store_) co_return false;
  setLockError(std::nullopt);

  // Each sealed hidden chat costs one derivation whether or not the password fits it: they all start at
  // once and are taken in turn as they come back, so each opened chat is listed as soon as it can be.
  std::vector<std::pair<Uuid, QCoro::Task<JobResult<Opened>>>> tries;
  for (const Uuid& id : hiddenIDs_) {
    if (!lockedHeaders_.contains(id)) continue;  // open already: revealed, unlocked or just locked
    tries.emplace_back(id, onPool(&keyDerivations(), [store = store_, id, typed] {
                         return openSealed(*store, id, typed->text, false);
                       }));
  }
  int openedCount = 0;
  for (auto& [id, trying] : tries) {
    auto opened = co_await trying;
    // A wrong password for this chat, or a file that cannot be read, passes it over without a word.
    if (!self || !opened || !lockedHeaders_.contains(id)) continue;
    takeOpened(*this, id, std::move(opened).value());
    UuidSet revealed = hiddenRevealed_;
    revealed.insert(id);
    setHiddenRevealed(std::move(revealed));
    ++openedCount;
  }
  if (!self) co_return false;
  if (openedCount > 0) {
    setSidebarMode(SidebarMode::chats);
    co_return true;
  }
  setLockError(std::string(LockTexts::noHiddenChatOpened));
  co_return false;
}

void AppModel::hideRevealedAgain() {
  const std::vector<Uuid> revealed(hiddenRevealed_.begin(), hiddenRevealed_.end());
  for (const Uuid& id : revealed) {
    UuidSet still = hiddenRevealed_;
    still.erase(id);
    setHiddenRevealed(std::move(still));
    // The selection moves first; leaving the chat then seals it (lockWhenLeft), and lockNow finds it sealing.
    if (selectedID_ == id) setSelectedID(ChatList::selectionAfterLocking(visibleConversations(), visibleLockedHeaders(), id));
    lockNow(id);
  }
}

// ---- Sealing again ----------------------------------------------------------------------------------------

void AppModel::lockNow(const Uuid& id) { sealChat(id); }

QCoro::Task<bool> AppModel::sealChat(Uuid id) {
  const auto sealable = [this, id] {
    return store_ && lockRecords_.contains(id) && chatKeys_.contains(id) && !unsealing_.contains(id) &&
           findConversation(id) != conversations_.end();
  };
  if (!sealable() || sealing_.contains(id)) co_return false;
  QPointer<AppModel> self(this);
  sealing_.insert(id);
  // The open copy stays until the newest copy is on disk sealed, so a failed write loses nothing.
  while (true) {
    QCoro::Task<JobResult<void>> writing = saveAndWait(*findConversation(id));
    const JobResult<void> written = co_await writing;
    if (!self) co_return false;
    if (!written) {
      sealing_.erase(id);
      setErrorMessage(std::string(LockTexts::notLockedSafely) + written.error().sentence() +
                      std::string(LockTexts::staysOpen));
      co_return false;
    }
    // The lock came off or the chat was deleted meanwhile: nothing to seal.
    if (!sealable()) {
      sealing_.erase(id);
      co_return false;
    }
    // A newer copy asked for meanwhile waits for its write; the chat is sealed once that one is written.
    const auto queued = saveQueues_.find(id);
    if (queued == saveQueues_.end() || !queued->second) break;
  }
  sealing_.erase(id);

  const bool hidden = hiddenIDs_.contains(id);
  chatKeys_.erase(id);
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
  co_return true;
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
  QCoro::Task<bool> sealing = sealChat(id);
  const bool sealed = co_await sealing;
  if (!self || !sealed) co_return;
  // A user who went to another chat meanwhile keeps that choice.
  if (selectedID_ != id) co_return;
  setSelectedID(ChatList::selectionAfterLocking(visibleConversations(), visibleLockedHeaders(), id));
}

}  // namespace orvik
