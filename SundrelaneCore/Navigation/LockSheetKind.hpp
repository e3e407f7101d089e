#pragma once

#include <string>

#include "Platform/Uuid.hpp"

namespace sundrelane {

// Which lock sheet is open: set a password on a chat, take it off, or show hidden chats. Never stored.
struct LockSheetKind {
  enum class Case { lock, removeLock, reveal };

  Case kind = Case::reveal;
  Uuid conversationID{};  // meaningful for lock and removeLock

  static LockSheetKind lock(Uuid id) noexcept { return {Case::lock, id}; }
  static LockSheetKind removeLock(Uuid id) noexcept { return {Case::removeLock, id}; }
  static LockSheetKind reveal() noexcept { return {}; }

  // "lock-" or "remove-" followed by the identifier's upper-case text, or "reveal".
  std::string id() const {
    switch (kind) {
      case Case::lock: return "lock-" + conversationID.string();
      case Case::removeLock: return "remove-" + conversationID.string();
      case Case::reveal: break;
    }
    return "reveal";
  }

  // Same case and, where there is one, the same conversation.
  friend bool operator==(const LockSheetKind& a, const LockSheetKind& b) noexcept {
    return a.kind == b.kind && (a.kind == Case::reveal || a.conversationID == b.conversationID);
  }
};

}  // namespace sundrelane
