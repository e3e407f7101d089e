#include "Voice/DictationStitcher.hpp"

#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

std::string joined(const std::string& before, const std::string& after) {
  return before.empty() ? after : before + " " + after;
}

}  // namespace

std::string DictationStitcher::update(const std::string& text, double end) {
  if (!last_.empty()) {
    // A fresh stretch shows as an end time that went back, or as a much shorter text than the last one.
    const bool wentBack = end + 0.3 < lastEnd_;
    const std::size_t lastLength = Text::characterCount(last_);
    const bool shrank = lastLength >= 10 && lastLength > 2 * Text::characterCount(text);
    if (wentBack || shrank) committed_ = joined(committed_, last_);
  }
  last_ = text;
  lastEnd_ = end;
  return joined(committed_, text);
}

}  // namespace sundrelane
