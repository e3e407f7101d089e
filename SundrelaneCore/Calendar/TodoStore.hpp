#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Calendar/TodoItem.hpp"
#include "Records/NewerFormatError.hpp"
#include "Records/SealedEnvelope.hpp"

namespace sundrelane {

struct TodoErrorTag {
  static constexpr const char* description = "the to-do file was written by a newer version";
};
// A to-do file of a newer format (the only case, `newerFormat`, with the version found).
using TodoError = NewerFormatError<TodoErrorTag>;

struct TodoFileFormat {
  using Payload = std::vector<TodoItem>;
  using Document = SealedEnvelope<TodoFileFormat>;
  static constexpr std::string_view payloadKey = "items";
  static constexpr std::string_view fileName = "todos.sundrelane";
  static constexpr std::string_view context = "orvik.todos";
  static constexpr std::int64_t currentVersion = 1;
  static constexpr bool setsUnreadableFileAside = false;
  static TodoError newerFormat(std::int64_t version) { return TodoError::newerFormat(version); }
  static Payload whenMissing() { return {}; }
};

// The to-do list's sealed file "todos.sundrelane" in the data folder: {"version": 1, "items": [...]}.
// `load()` gives the items in file order (none without a file); `save(items)` replaces the list. A newer
// or unreadable file is never replaced.
using TodoStore = SealedEnvelopeStore<TodoFileFormat>;

}  // namespace sundrelane
