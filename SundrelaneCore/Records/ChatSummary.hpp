#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Conversation.hpp"
#include "Records/LockedChatHeader.hpp"

namespace sundrelane {

// What a row of the chat list shows of an open chat, without its messages. A plain value.
struct ChatSummary {
  Uuid id;
  std::string title;
  Date createdAt{};
  Date updatedAt{};
  Sensitivity sensitivity = Sensitivity::normal;
  std::size_t messageCount = 0;
  std::size_t attachmentCount = 0;
  bool incognito = false;

  static ChatSummary of(const Conversation& conversation) {
    return ChatSummary{conversation.id,
                       conversation.title,
                       conversation.createdAt,
                       conversation.updatedAt,
                       conversation.sensitivity,
                       conversation.messages.size(),
                       conversation.attachments ? conversation.attachments->size() : 0,
                       conversation.isIncognito == true};
  }

  bool operator==(const ChatSummary&) const = default;
};

// One stored chat as a summary listing gives it: an open chat's summary, or a locked chat's header.
struct StoredChatSummary {
  std::variant<ChatSummary, LockedChatHeader> value;

  // The open chat's summary, or nullptr for a locked one.
  const ChatSummary* summary() const noexcept { return std::get_if<ChatSummary>(&value); }
  // The locked chat's header, or nullptr for an open one.
  const LockedChatHeader* lockedHeader() const noexcept { return std::get_if<LockedChatHeader>(&value); }

  bool operator==(const StoredChatSummary&) const = default;
};

}  // namespace sundrelane
