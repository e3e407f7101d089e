#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace sundrelane {

// Splits a byte stream, read as UTF-8, into text lines as the pieces arrive.
//
// A line ends at a line feed, vertical tab, form feed or carriage return (a carriage return followed by a
// line feed counts as one end), and at U+0085 NEXT LINE, U+2028 LINE SEPARATOR and U+2029 PARAGRAPH
// SEPARATOR. Empty lines are never delivered; the last line is delivered by finish() even without a line
// end. A line end may be split across pieces. Ill-formed UTF-8 inside a line reads as U+FFFD (one per
// maximal subpart), so every delivered line is well-formed UTF-8.
//
// Thread rule: one splitter per stream, used from one thread at a time.
class LineSplitter {
 public:
  // Receives each line; the view is valid only during the call.
  using LineSink = std::function<void(std::string_view line)>;

  // Delivers every line that `bytes` completes, in order. Exceptions from `onLine` pass through; the
  // splitter then holds the lines not yet delivered of this piece no more (the stream is meant to end).
  void feed(std::string_view bytes, const LineSink& onLine);

  // Delivers the last line (text after the last line end), if not empty, and resets the splitter.
  void finish(const LineSink& onLine);

  // Bytes held back for a line not yet ended, so that a caller can bound what one line may take.
  std::size_t pendingSize() const noexcept { return pending_.size(); }

 private:
  // Delivers the complete lines of `text` from `scanFrom` on; returns where the unfinished rest starts and
  // sets `scanStop` to where scanning must resume.
  std::size_t deliver(std::string_view text, std::size_t scanFrom, bool atEnd, std::size_t& scanStop,
                      const LineSink& onLine) const;

  std::string pending_;
  std::size_t scanned_ = 0;  // bytes of pending_ already searched for line ends
};

}  // namespace sundrelane
