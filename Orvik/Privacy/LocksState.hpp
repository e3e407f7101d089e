#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Base/AppContext.hpp"
#include "Base/ChatLocks.hpp"
#include "Base/Services.hpp"
#include "LocksHost.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The chat locks: which chats are sealed, locked, hidden and revealed, the keys of the unlocked ones (in
// memory only, never handed to QML), and the operations that lock a chat, open it, take its lock off,
// reveal hidden chats and seal them again, one at a time. Made once from the app's context, the host the
// App gives (the chats, their save queue, the selection, the lock sheet's flag) and the cost of new locks;
// the App relays the host's changes as this state's signals and connects its notices to the app's notice
// line. Main thread only.
class LocksState : public QObject, public ChatLocks {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // A lock operation runs or waits for its turn.
  Q_PROPERTY(bool busy READ lockBusy NOTIFY lockBusyChanged)
  // The last lock operation's failure, or "".
  Q_PROPERTY(QString error READ errorForQml NOTIFY lockErrorChanged)

 public:
  LocksState(AppContext context, LocksHost& host, LockCost cost, QObject* parent = nullptr);
  ~LocksState() override;

  ORVIK_STATE_SINGLETON(LocksState, "orvikLocksState")

  LocksHost& host() const noexcept { return host_; }

  // -- The lock state --

  const LockedHeaderMap& lockedHeaders() const override { return lockedHeaders_; }
  void setLockedHeaders(LockedHeaderMap headers);
  Q_SIGNAL void lockedHeadersChanged();
  const LockRecordMap& lockRecords() const override { return lockRecords_; }
  void setLockRecords(LockRecordMap records);
  Q_SIGNAL void lockRecordsChanged();
  const UuidSet& hiddenIDs() const override { return hiddenIDs_; }
  void setHiddenIDs(UuidSet hidden);
  Q_SIGNAL void hiddenIDsChanged();
  const UuidSet& hiddenRevealed() const override { return hiddenRevealed_; }
  void setHiddenRevealed(UuidSet revealed);
  Q_SIGNAL void hiddenRevealedChanged();
  bool lockBusy() const noexcept { return lockBusy_; }
  Q_SIGNAL void lockBusyChanged();
  const std::optional<std::string>& lockError() const noexcept { return lockError_; }
  void setLockError(std::optional<std::string> sentence);
  Q_SIGNAL void lockErrorChanged();

  // Holds `key` as the key of the unlocked locked chat `id` for the rest of the run (or until the chat is
  // sealed again or deleted), replacing any key held for it.
  void holdChatKey(const sundrelane::Uuid& id, sundrelane::Crypto::SecureBytes key) { chatKeys_[id] = std::move(key); }
  // Whether a key is held for chat `id`: the chat is unlocked.
  bool holdsChatKey(const sundrelane::Uuid& id) const { return chatKeys_.contains(id); }

  // -- What the chats read (ChatLocks) --

  Writing writingOf(const sundrelane::Uuid& id) const override;
  void addSealed(const std::vector<sundrelane::LockedChatHeader>& headers) override;
  void forget(const sundrelane::Uuid& id) override;

  // -- The host's changes, relayed by the App --

  // The lock sheet put up or down.
  Q_SIGNAL void sheetChanged();
  // The selection or the open chats changed.
  Q_SIGNAL void chatsChanged();
  // The sealed chat the locked page stands for: the selected chat while it is sealed; none otherwise.
  std::optional<sundrelane::Uuid> shownSealedChat() const;

  // -- Locking, opening and taking a lock off --

  // Puts a password lock on the open chat `id` (hidden from every list once left, when `hide`) and answers
  // whether it is now locked. Refused with a sentence in lockError for an incognito chat and while the
  // chat is answering; false without one when there is no store or no such open chat, or when cancelLock
  // dropped it. Waits for any other lock operation first (lockBusy is true meanwhile). The keys are
  // derived on the thread pool; then the chat as it is at that moment (not as it was when asked) is sealed
  // under the new key through the chat's save queue. On success the record and key are held, the chat
  // stays open and selected, and recoveryCodeFor(id) gives the code; on failure (a weak password, a failed
  // write: its sentence in lockError) the lock state and the file are as they were.
  QCoro::Task<bool> lockChat(sundrelane::Uuid id, std::string password, bool hide);
  // Drops the lock of chat `id` whose keys are still being derived, if any: lockChat then answers false and
  // changes nothing. Main thread.
  void cancelLock(const sundrelane::Uuid& id);
  // A lockChat of chat `id` ended, whichever way: the chat need not stay in memory for it any more.
  Q_SIGNAL void doneWithChat(const sundrelane::Uuid& id);
  // The recovery code of chat `id` just locked, or nothing: another chat's code is never given.
  std::optional<std::string> recoveryCodeFor(const sundrelane::Uuid& id) const;
  // Forgets (and wipes) the recovery code waiting to be shown.
  void clearRecoveryCode();
  Q_SIGNAL void recoveryCodeChanged();
  // Puts the recovery code of chat `id` (recoveryCodeFor) on the clipboard, marked as a secret that
  // clipboard managers should not keep, and takes it off again after recoveryCodeClipboardTime unless
  // something else was copied meanwhile. Nothing without a code for `id`.
  void copyRecoveryCode(const sundrelane::Uuid& id);
  static constexpr std::chrono::seconds recoveryCodeClipboardTime{60};
  // Done with the recovery code of chat `id`: with `hide`, the chat is sealed now, so that it drops out of
  // every list, and the next listed chat is chosen (a new one when none is left).
  void finishLocking(const sundrelane::Uuid& id, bool hide);

  // Takes the lock off the open locked chat `id` when `password` opens it: the chat is saved open again,
  // its record and key are dropped, it is no longer hidden or revealed, and the information line says the lock
  // is off. False, changing nothing, without a store or for a chat that is not open with a record; false with
  // the sentence in lockError for a wrong password or a failed write. Waits for any other lock operation.
  QCoro::Task<bool> removeChatLock(sundrelane::Uuid id, std::string password);

  // Opens the sealed chat `id` with its password (or, with `isRecoveryCode`, its recovery code), reading
  // the lock from the chat's file: the chat goes to the front of the list and becomes the selected chat on
  // the chats page. An empty `secret` starts nothing. Waits for any other lock operation, so two unlocks
  // never overlap. A failure leaves the chat sealed and its sentence in lockError.
  QCoro::Task<bool> unlockChat(sundrelane::Uuid id, std::string secret, bool isRecoveryCode);

  // Tries `password` (only as a password) on every sealed hidden chat and opens each one it fits: each goes
  // to the front of the list and stays listed (revealed) until hideRevealedAgain. True when one opened;
  // otherwise lockError says "That password doesn’t open any hidden chat.", whether or not any hidden chat
  // exists. A chat that does not open is passed over without a word. The selection does not move. The
  // derivations run side by side on the thread pool. Waits for any other lock operation.
  QCoro::Task<bool> revealHidden(std::string password);
  // Seals every revealed chat again (lockNow); a selected one first hands the selection to the first other
  // listed chat, else the newest listed locked chat, else none.
  void hideRevealedAgain() override;
  bool worksOn(const sundrelane::Uuid& id) const override {
    return pendingLocks_.contains(id) || sealing_.contains(id) || unsealing_.contains(id);
  }

  // Seals the unlocked locked chat `id`: its newest copy is written sealed (its key, its hidden flag)
  // through the chat's save queue, and only once that write (and any newer one asked meanwhile) succeeded
  // do its open copy, key and thoughts leave memory and a header dated then list it. A failed write leaves
  // the chat open and the error line says "Couldn’t lock the chat safely: ", the reason and that it is
  // still open. The record stays; the selection is not moved. Nothing without a store, for a chat that is
  // not open with a record and a key, while its lock is being taken off or while it is being sealed
  // already. A running reply is not looked at.
  void lockNow(const sundrelane::Uuid& id);
  // Called with the chat the user just left: seals it through lockNow, except when it holds no key, is a
  // revealed hidden chat, its reply is streaming or a Library search runs (for any chat).
  void lockWhenLeft(const sundrelane::Uuid& id) override;
  // "Lock now" for the chat on screen: a reply of this chat that is streaming is stopped first and what came
  // is stored in the chat before it is sealed (a send still searching or reading its key is stopped and its
  // text comes back in the draft); then the chat is sealed (lockNow), and while it is still selected the selection moves
  // to the first other listed chat, else the first listed locked chat (perhaps this one), else none. A chat
  // that could not be sealed stays selected.
  QCoro::Task<> lockNowAndMoveOn(sundrelane::Uuid id) override;

  // Chat `id` was locked: its title is kept nowhere outside it.
  Q_SIGNAL void chatLocked(const sundrelane::Uuid& id);

 private:
  QString errorForQml() const;
  void setLockBusy(bool busy);

  // The lock operations' turn: one runs at a time, the others wait in the order they asked.
  struct LockTurn;
  LockTurn lockTurn();
  void passLockTurn();
  // Makes the sealed chat `id` just opened an unlocked one: its record and key held, its header gone, and
  // its conversation first in the list unless it is open already.
  struct Opened;
  void takeOpened(const sundrelane::Uuid& id, Opened chat);
  // lockNow's work: true once the chat is sealed in memory and on disk.
  QCoro::Task<bool> sealChat(sundrelane::Uuid id);

  AppContext context_;
  LocksHost& host_;
  // The PBKDF2 counts of new locks.
  LockCost lockCost_;

  LockedHeaderMap lockedHeaders_;
  LockRecordMap lockRecords_;
  UuidSet hiddenIDs_;
  UuidSet hiddenRevealed_;
  bool lockBusy_ = false;
  std::optional<std::string> lockError_;
  // Keys of the unlocked locked chats, in memory only.
  std::map<sundrelane::Uuid, sundrelane::Crypto::SecureBytes> chatKeys_;

  bool lockTurnTaken_ = false;
  std::deque<std::coroutine_handle<>> lockTurnWaiters_;
  // Chats whose lockChat derives its keys now, with the serial of that call; cancelLock erases the entry.
  std::map<sundrelane::Uuid, std::uint64_t> pendingLocks_;
  std::uint64_t lockSerial_ = 0;
  // Chats being sealed by lockNow, and chats whose lock removeChatLock is taking off.
  std::set<sundrelane::Uuid> sealing_;
  std::set<sundrelane::Uuid> unsealing_;
  // The code of the chat just locked, wiped when dropped.
  struct RecoveryCode {
    sundrelane::Uuid chat;
    std::string code;
    ~RecoveryCode() { sundrelane::Crypto::wipe(code); }
  };
  std::optional<RecoveryCode> recoveryCode_;
  // Takes a copied recovery code off the clipboard when it falls due.
  std::unique_ptr<TimerHandle> clipboardClearing_;
};

}  // namespace orvik
