#pragma once

#include <utility>
#include <variant>

#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Conversation.hpp"
#include "Records/LockedChatHeader.hpp"

namespace sundrelane {

// One stored chat as the chat list shows it: a chat opened with the storage master key, or the header of
// a locked one. A plain value.
struct StoredChat {
  std::variant<Conversation, LockedChatHeader> value;

  static StoredChat open(Conversation conversation) { return StoredChat{std::move(conversation)}; }
  static StoredChat locked(LockedChatHeader header) { return StoredChat{std::move(header)}; }

  // The open chat, or nullptr for a locked one.
  const Conversation* conversation() const noexcept { return std::get_if<Conversation>(&value); }
  // The locked chat's header, or nullptr for an open one.
  const LockedChatHeader* lockedHeader() const noexcept { return std::get_if<LockedChatHeader>(&value); }

  const Uuid& id() const noexcept {
    if (const Conversation* open = conversation()) return open->id;
    return std::get_if<LockedChatHeader>(&value)->id;
  }
  // The time the chat list is ordered by: the conversation's stored `updatedAt`, or the envelope's.
  Date updatedAt() const noexcept {
    if (const Conversation* open = conversation()) return open->updatedAt;
    return std::get_if<LockedChatHeader>(&value)->updatedAt;
  }

  bool operator==(const StoredChat&) const = default;
};

}  // namespace sundrelane
