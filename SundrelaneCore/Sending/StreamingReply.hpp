#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Models/StreamEvent.hpp"
#include "Platform/Dates.hpp"
#include "Sending/StreamingRestore.hpp"

namespace sundrelane {

// One reply as it streams in: the answer and the reasoning, each with masked details put back, and how
// long the model thought before it answered. The work per event follows the new text, not the whole
// reply (StreamingRestore), and each event says from where its text changed, so a kept copy can be brought
// up to date without copying the whole text. Not thread-safe; one per reply.
class StreamingReply {
 public:
  using Restore = std::function<std::string(std::string_view)>;

  // `restore` puts masked details back (the identity when nothing was masked); `openedAt` is when the
  // provider's stream was opened.
  StreamingReply(const Restore& restore, Date openedAt);

  // Which text an event changed, and the byte offset from which it changed.
  struct Change {
    bool reasoning = false;  // false: the answer
    std::size_t from = 0;
    bool firstAnswer = false;  // this event brought the first answer text
    bool operator==(const Change&) const = default;
  };

  // Adds one event that arrived at `now`.
  Change add(const StreamEvent& event, Date now);

  const std::string& answer() const noexcept { return answer_.text(); }
  const std::string& reasoning() const noexcept { return reasoning_.text(); }
  // When the first answer text arrived; nothing before.
  const std::optional<Date>& answeredAt() const noexcept { return answeredAt_; }

  // Makes `copy` equal to `whole` when the two already agree before byte `from` (a Change's `from`),
  // touching only what follows it.
  static void catchUp(std::string& copy, const std::string& whole, std::size_t from);

  // Whole seconds (cut toward zero) of thinking: from the opening to the first answer text, or to `end`
  // when no answer text came. Nothing when no reasoning came.
  std::optional<std::int64_t> thinkingSeconds(Date end) const;

 private:
  StreamingRestore answer_;
  StreamingRestore reasoning_;
  Date openedAt_;
  std::optional<Date> answeredAt_;
};

}  // namespace sundrelane
