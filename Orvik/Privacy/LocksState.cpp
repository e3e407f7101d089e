#include "LocksState.hpp"

#include <QClipboard>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#include "Base/Clipboard.hpp"
#include "Base/StateSingleton.hpp"
#include "Platform/Dates.hpp"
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

}  // namespace

// A sealed chat opened with its secret: its record (read from its file), its key and its conversation.
struct LocksState::Opened {
  LockRecord record;
  Crypto::SecureBytes key;
  Conversation conversation;
};

namespace {

// Opens the sealed chat `id` of `store` with `secret`, as a password or as a recovery code. Any thread;
// throws what the store and ChatLock throw.
auto openSealed(TranscriptStore& store, const Uuid& id, std::string_view secret, bool isRecoveryCode) {
  LockRecord record = store.lockRecord(id);
  Crypto::SecureBytes key = isRecoveryCode ? ChatLock::unlock(record, ChatLock::RecoveryPhrase{secret})
                                           : ChatLock::unlock(record, ChatLock::Password{secret});
  Conversation conversation = store.openLocked(id, key);
  return std::make_tuple(std::move(record), std::move(key), std::move(conversation));
}

}  // namespace

LocksState::LocksState(AppContext context, LocksHost& host, LockCost cost, QObject* parent)
    : QObject(parent), context_(std::move(context)), host_(host), lockCost_(cost) {}

LocksState::~LocksState() = default;

// ---- The lock state ---------------------------------------------------------------------------------------

namespace {

template <class T>
void assigned(T& field, T value, LocksState* state, void (LocksState::*changed)()) {
  if (field == value) return;
  field = std::move(value);
  emit(state->*changed)();
}

// `keyed` without the entry of `id`.
template <class Keyed>
Keyed without(Keyed keyed, const Uuid& id) {
  keyed.erase(id);
  return keyed;
}

}  // namespace

void LocksState::setLockedHeaders(LockedHeaderMap headers) {
  assigned(lockedHeaders_, std::move(headers), this, &LocksState::lockedHeadersChanged);
}

void LocksState::setLockRecords(LockRecordMap records) {
  assigned(lockRecords_, std::move(records), this, &LocksState::lockRecordsChanged);
}

void LocksState::setHiddenIDs(UuidSet hidden) { assigned(hiddenIDs_, std::move(hidden), this, &LocksState::hiddenIDsChanged); }

void LocksState::setHiddenRevealed(UuidSet revealed) {
  assigned(hiddenRevealed_, std::move(revealed), this, &LocksState::hiddenRevealedChanged);
}

void LocksState::setLockBusy(bool busy) { assigned(lockBusy_, busy, this, &LocksState::lockBusyChanged); }

void LocksState::setLockError(std::optional<std::string> sentence) {
  assigned(lockError_, std::move(sentence), this, &LocksState::lockErrorChanged);
}

QString LocksState::errorForQml() const { return lockError_ ? QString::fromStdString(*lockError_) : QString(); }

// ---- What the chats read ------------------------------------------------------------------------------------

ChatLocks::Writing LocksState::writingOf(const Uuid& id) const {
  Writing writing;
  writing.unseal = unsealing_.contains(id);
  const auto key = chatKeys_.find(id);
  const auto record = lockRecords_.find(id);
  if (!writing.unseal && key != chatKeys_.end() && record != lockRecords_.end())
    writing.seal = Writing::Seal{record->second, key->second, hiddenIDs_.contains(id)};
  return writing;
}

void LocksState::addSealed(const std::vector<LockedChatHeader>& headers) {
  LockedHeaderMap known = lockedHeaders_;
  UuidSet hidden = hiddenIDs_;
  for (const LockedChatHeader& header : headers) {
    known.insert_or_assign(header.id, header);
    if (header.hidden) hidden.insert(header.id);
  }
  setLockedHeaders(std::move(known));
  setHiddenIDs(std::move(hidden));
}

void LocksState::forget(const Uuid& id) {
  setLockedHeaders(without(lockedHeaders_, id));
  setLockRecords(without(lockRecords_, id));
  chatKeys_.erase(id);
  setHiddenIDs(without(hiddenIDs_, id));
  setHiddenRevealed(without(hiddenRevealed_, id));
}

std::optional<Uuid> LocksState::shownSealedChat() const {
  const auto selected = host_.selectedID();
  if (!selected || !lockedHeaders_.contains(*selected) || host_.openChat(*selected)) return std::nullopt;
  return selected;
}

void LocksState::takeOpened(const Uuid& id, Opened chat) {
  auto records = lockRecords_;
  records[id] = std::move(chat.record);
  setLockRecords(std::move(records));
  holdChatKey(id, std::move(chat.key));
  setLockedHeaders(without(lockedHeaders_, id));
  host_.addOpened(std::move(chat.conversation));
}

// ---- One lock operation at a time --------------------------------------------------------------------------

struct LocksState::LockTurn {
  LocksState& state;

  bool await_ready() noexcept {
    if (state.lockTurnTaken_) return false;
    state.lockTurnTaken_ = true;
    return true;
  }
  void await_suspend(std::coroutine_handle<> waiting) { state.lockTurnWaiters_.push_back(waiting); }
  void await_resume() const noexcept {}

  // Passes the turn on when the operation holding it ends, however it ends.
  struct Held {
    QPointer<LocksState> state;
    ~Held() {
      if (state) state->passLockTurn();
    }
  };
};

LocksState::LockTurn LocksState::lockTurn() {
  setLockBusy(true);
  return LockTurn{*this};
}

void LocksState::passLockTurn() {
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

QCoro::Task<bool> LocksState::lockChat(Uuid id, std::string password, bool hide) {
  const auto typed = heldSecret(password);
  if (!host_.store()) co_return false;
  QPointer<LocksState> self(this);
  // The chat read for the lock, or kept in memory while it was pending, may go once it has ended.
  const auto ended = qScopeGuard([self, id] {
    if (self) emit self->doneWithChat(id);
  });
  if (!host_.openChat(id)) {
    // A chat listed but not in memory is read first; the pending lock keeps it there from then on.
    QCoro::Task<> reading = host_.readChat(id);
    co_await reading;
    if (!self || !host_.store()) co_return false;
  }
  const Conversation* asked = host_.openChat(id);
  if (!asked) co_return false;
  if (asked->isIncognito == true) {
    setLockError(std::string(LockTexts::incognitoCannotBeLocked));
    co_return false;
  }
  if (host_.isAnswering(id)) {
    setLockError(std::string(LockTexts::waitForTheReply));
    co_return false;
  }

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
  const Conversation* current = host_.openChat(id);
  if (!host_.store() || !current) co_return false;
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

  QCoro::Task<JobResult<void>> writing = host_.saveAndWait(*current);
  const JobResult<void> written = co_await writing;
  if (!self) co_return false;
  if (!written) {
    const bool stillOpen = host_.openChat(id) != nullptr;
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

void LocksState::cancelLock(const Uuid& id) { pendingLocks_.erase(id); }

std::optional<std::string> LocksState::recoveryCodeFor(const Uuid& id) const {
  if (!recoveryCode_ || recoveryCode_->chat != id) return std::nullopt;
  return recoveryCode_->code;
}

void LocksState::clearRecoveryCode() {
  if (!recoveryCode_) return;
  recoveryCode_.reset();
  emit recoveryCodeChanged();
}

void LocksState::copyRecoveryCode(const Uuid& id) {
  const std::optional<std::string> code = recoveryCodeFor(id);
  if (!code) return;
  // Held for the comparison when the time is up, wiped with the last copy of the clearing.
  auto copied = std::make_shared<Secret>(Secret{*code});
  auto* data = new QMimeData();
  data->setText(QString::fromStdString(copied->text));
  // KDE's clipboard and the managers that follow it keep no history of an entry marked so.
  data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  putOnClipboard(data);
  clipboardClearing_ = context_.timers->start(recoveryCodeClipboardTime, [copied] {
    QClipboard* board = QGuiApplication::clipboard();
    // Something the user copied since stays.
    if (board->text() == QString::fromStdString(copied->text)) board->clear();
  });
}

void LocksState::finishLocking(const Uuid& id, bool hide) {
  clearRecoveryCode();
  host_.setLockSheet(std::nullopt);
  if (!hide) return;
  // Sealed now, so that it drops out of every list; then the next listed chat is chosen.
  lockNow(id);
  host_.select(host_.selectionAfterLocking(id));
  if (!host_.selectedID()) host_.newChat();
}

QCoro::Task<bool> LocksState::removeChatLock(Uuid id, std::string password) {
  const auto typed = heldSecret(password);
  const auto removable = [this, id] { return host_.store() && lockRecords_.contains(id) && host_.openChat(id); };
  if (!removable()) co_return false;
  QPointer<LocksState> self(this);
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
  QCoro::Task<JobResult<void>> writing = host_.saveAndWait(*host_.openChat(id));
  const JobResult<void> written = co_await writing;
  if (!self) co_return false;
  unsealing_.erase(id);
  if (!written) {
    setLockError(written.error().sentence());
    co_return false;
  }
  setLockRecords(without(lockRecords_, id));
  chatKeys_.erase(id);
  setHiddenIDs(without(hiddenIDs_, id));
  setHiddenRevealed(without(hiddenRevealed_, id));
  context_.report(std::string(LockTexts::lockIsOff), NoticeContext::info());
  co_return true;
}

QCoro::Task<bool> LocksState::unlockChat(Uuid id, std::string secret, bool isRecoveryCode) {
  const auto typed = heldSecret(secret);
  // An empty field starts nothing: no derivation, no busy sign, the line under the field unchanged.
  if (typed->text.empty() || !host_.store()) co_return false;
  QPointer<LocksState> self(this);
  LockTurn turn = lockTurn();
  co_await turn;
  const LockTurn::Held held{self};
  const auto store = host_.store();
  if (!store) co_return false;
  setLockError(std::nullopt);

  auto opening = onPool(&keyDerivations(), [store, id, typed, isRecoveryCode] {
    return openSealed(*store, id, typed->text, isRecoveryCode);
  });
  auto opened = co_await opening;
  if (!self) co_return false;
  if (!opened) {
    setLockError(opened.error().sentence());
    co_return false;
  }
  // A chat deleted meanwhile stays deleted.
  if (!lockedHeaders_.contains(id) && !host_.openChat(id)) co_return false;
  auto [record, key, conversation] = std::move(opened).value();
  takeOpened(id, Opened{std::move(record), std::move(key), std::move(conversation)});
  host_.showChats();
  // Leaving the chat selected before seals that one (lockWhenLeft).
  host_.select(id);
  co_return true;
}

// ---- Hidden chats -------------------------------------------------------------------------------------------

QCoro::Task<bool> LocksState::revealHidden(std::string password) {
  const auto typed = heldSecret(password);
  if (!host_.store()) co_return false;
  QPointer<LocksState> self(this);
  LockTurn turn = lockTurn();
  co_await turn;
  const LockTurn::Held held{self};
  const auto store = host_.store();
  if (!store) co_return false;
  setLockError(std::nullopt);

  // Each sealed hidden chat costs one derivation whether or not the password fits it: they all start at
  // once and are taken in turn as they come back, so each opened chat is listed as soon as it can be.
  using Trying = decltype(onPool(&keyDerivations(), [store, id = Uuid(), typed] {
    return openSealed(*store, id, typed->text, false);
  }));
  std::vector<std::pair<Uuid, Trying>> tries;
  for (const Uuid& id : hiddenIDs_) {
    if (!lockedHeaders_.contains(id)) continue;  // open already: revealed, unlocked or just locked
    tries.emplace_back(id, onPool(&keyDerivations(), [store, id, typed] {
                         return openSealed(*store, id, typed->text, false);
                       }));
  }
  int openedCount = 0;
  for (auto& [id, trying] : tries) {
    auto opened = co_await trying;
    // A wrong password for this chat, or a file that cannot be read, passes it over without a word.
    if (!self || !opened || !lockedHeaders_.contains(id)) continue;
    auto [record, key, conversation] = std::move(opened).value();
    takeOpened(id, Opened{std::move(record), std::move(key), std::move(conversation)});
    UuidSet revealed = hiddenRevealed_;
    revealed.insert(id);
    setHiddenRevealed(std::move(revealed));
    ++openedCount;
  }
  if (!self) co_return false;
  if (openedCount > 0) {
    host_.showChats();
    co_return true;
  }
  setLockError(std::string(LockTexts::noHiddenChatOpened));
  co_return false;
}

void LocksState::hideRevealedAgain() {
  const std::vector<Uuid> revealed(hiddenRevealed_.begin(), hiddenRevealed_.end());
  for (const Uuid& id : revealed) {
    UuidSet still = hiddenRevealed_;
    still.erase(id);
    setHiddenRevealed(std::move(still));
    // The selection moves first; leaving the chat then seals it (lockWhenLeft), and lockNow finds it sealing.
    if (host_.selectedID() == id) host_.select(host_.selectionAfterLocking(id));
    lockNow(id);
  }
}

// ---- Sealing again ----------------------------------------------------------------------------------------

void LocksState::lockNow(const Uuid& id) { sealChat(id); }

QCoro::Task<bool> LocksState::sealChat(Uuid id) {
  const auto sealable = [this, id] {
    return host_.store() && lockRecords_.contains(id) && chatKeys_.contains(id) && !unsealing_.contains(id) &&
           host_.openChat(id);
  };
  if (!sealable() || sealing_.contains(id)) co_return false;
  QPointer<LocksState> self(this);
  sealing_.insert(id);
  // The open copy stays until the newest copy is on disk sealed, so a failed write loses nothing.
  while (true) {
    QCoro::Task<JobResult<void>> writing = host_.saveAndWait(*host_.openChat(id));
    const JobResult<void> written = co_await writing;
    if (!self) co_return false;
    if (!written) {
      sealing_.erase(id);
      context_.report(std::string(LockTexts::notLockedSafely) + written.error().sentence() +
                         std::string(LockTexts::staysOpen));
      co_return false;
    }
    // The lock came off or the chat was deleted meanwhile: nothing to seal.
    if (!sealable()) {
      sealing_.erase(id);
      co_return false;
    }
    // A newer copy asked for meanwhile waits for its write; the chat is sealed once that one is written.
    if (!host_.saveWaiting(id)) break;
  }
  sealing_.erase(id);

  const bool hidden = hiddenIDs_.contains(id);
  chatKeys_.erase(id);
  host_.dropOpened(id);
  LockedHeaderMap headers = lockedHeaders_;
  headers[id] = LockedChatHeader{id, currentDate(), hidden};
  setLockedHeaders(std::move(headers));
  co_return true;
}

void LocksState::lockWhenLeft(const Uuid& id) {
  if (!chatKeys_.contains(id)) return;
  // A revealed hidden chat stays open until it is hidden again.
  if (hiddenRevealed_.contains(id)) return;
  // A reply still streaming into the chat seals it when it ends.
  if (host_.replyStreaming(id)) return;
  if (host_.libraryRetrieving()) return;
  lockNow(id);
}

QCoro::Task<> LocksState::lockNowAndMoveOn(Uuid id) {
  QPointer<LocksState> self(this);
  if (host_.sendUnderWay(id)) {
    // Stopped, the reply ends with what came stored in the chat, so the sealed copy holds it; a send that
    // had not started its reply gives its text back.
    host_.stopSend();
    while (self && host_.replyStreaming(id)) {
      QCoro::Task<> pause = QCoro::sleepFor(5ms);
      co_await pause;
    }
    if (!self) co_return;
  }
  QCoro::Task<bool> sealing = sealChat(id);
  const bool sealed = co_await sealing;
  if (!self || !sealed) co_return;
  // A user who went to another chat meanwhile keeps that choice.
  if (host_.selectedID() != id) co_return;
  host_.select(host_.selectionAfterLocking(id));
}

}  // namespace orvik
