#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace sundrelane {

// Puts masked details back into a reply as it streams in, piece by piece, at a cost that follows the new
// text rather than the whole reply.
//
// `restore` must treat "[" as the start of everything it replaces (a tag, an escaped tag or an escape
// marker, as RedactionResult::restore does) and replace nothing that holds a second "[". Then the text
// before the last "[" can no longer change as more arrives, and only the part from that "[" on is restored
// again, until it can no longer grow into something `restore` replaces. Not thread-safe; one per reply.
class StreamingRestore {
 public:
  explicit StreamingRestore(std::function<std::string(std::string_view)> restore);

  // Adds `piece` to the reply and returns the whole reply so far with details put back: the same text as
  // `restore` of everything appended. The reference stays valid until the next call.
  const std::string& append(std::string_view piece);

  // The whole reply so far with details put back.
  const std::string& text() const noexcept { return whole_; }

  // The byte offset of text() from which the last append() may have changed it; everything before it is
  // as it was, so a copy of the text can be brought up to date from there on.
  std::size_t changedFrom() const noexcept { return changedFrom_; }

 private:
  // Restores `open_` into the end of `whole_`, and settles it when it can no longer change.
  void restoreOpenPart();

  std::function<std::string(std::string_view)> restore_;
  std::string whole_;         // settled text, then the restored open part
  std::size_t settled_ = 0;   // bytes of `whole_` that can no longer change
  std::string open_;          // raw text from the last "[" that may still become a tag
  std::size_t changedFrom_ = 0;
};

}  // namespace sundrelane
