#pragma once

#include <QCoroTask>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "Platform/Crypto.hpp"
#include "Platform/Uuid.hpp"
#include "Records/LockRecord.hpp"
#include "Records/LockedChatHeader.hpp"

namespace orvik {

// What the chat list, its save queue and the screens outside the lock feature read of the chat locks:
// which chats are sealed, locked, hidden or revealed, how a chat's write is to be done, and the few
// lock operations they start. The lock feature's state implements it; the app model reaches it through
// the link the App sets. Main thread only.
class ChatLocks {
 public:
  using LockedHeaderMap = std::map<sundrelane::Uuid, sundrelane::LockedChatHeader>;
  using LockRecordMap = std::map<sundrelane::Uuid, sundrelane::LockRecord>;
  using UuidSet = std::set<sundrelane::Uuid>;

  // How one write of a chat is done, decided when its turn comes: sealed under the chat's key (hidden or
  // not), open with its lock taken off, or, with neither, open.
  struct Writing {
    struct Seal {
      sundrelane::LockRecord record;
      sundrelane::Crypto::SecureBytes key;
      bool hidden = false;
    };
    std::optional<Seal> seal;
    bool unseal = false;
  };

  // The lock state where nothing is locked, hidden or revealed, for a chat list that has no lock feature.
  static ChatLocks& none();

  ChatLocks() = default;
  ChatLocks(const ChatLocks&) = delete;
  ChatLocks& operator=(const ChatLocks&) = delete;
  virtual ~ChatLocks() = default;

  // The sealed chats, by id: those whose conversation is not open in this run.
  virtual const LockedHeaderMap& lockedHeaders() const = 0;
  // The locks of the open locked chats.
  virtual const LockRecordMap& lockRecords() const = 0;
  // The chats hidden from every list, and those of them revealed in this run.
  virtual const UuidSet& hiddenIDs() const = 0;
  virtual const UuidSet& hiddenRevealed() const = 0;

  // Whether a lock of chat `id` is being made, sealed or taken off now: the chat must stay in memory.
  virtual bool worksOn(const sundrelane::Uuid& id) const = 0;
  // How chat `id` is written now.
  virtual Writing writingOf(const sundrelane::Uuid& id) const = 0;
  // The sealed chats read from the store at start join those known (a hidden one among the hidden).
  virtual void addSealed(const std::vector<sundrelane::LockedChatHeader>& headers) = 0;
  // Chat `id` is deleted: its header, lock, key and hidden marks go.
  virtual void forget(const sundrelane::Uuid& id) = 0;
  // The user just left chat `id`: an unlocked locked chat is sealed again, unless it must stay open.
  virtual void lockWhenLeft(const sundrelane::Uuid& id) = 0;
  // "Lock now" for chat `id` on screen, and sealing every revealed hidden chat again.
  virtual QCoro::Task<> lockNowAndMoveOn(sundrelane::Uuid id) = 0;
  virtual void hideRevealedAgain() = 0;
};

}  // namespace orvik
