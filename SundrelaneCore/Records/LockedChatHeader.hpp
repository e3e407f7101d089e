#pragma once

#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// What the chat list may show of a locked chat without its password: read from the chat's envelope with
// the storage master key alone. Identified by `id`; equal when all three fields are.
struct LockedChatHeader {
  Uuid id;
  Date updatedAt{};     // time of the chat's last locked save
  bool hidden = false;  // true when the chat is hidden from the chat list

  bool operator==(const LockedChatHeader&) const = default;
};

}  // namespace sundrelane
