/*
 * Produces the user-edited version of a proposed change. The body is checked before anything is
 * copied, and the original change is left untouched.
 */
#include "Library/PageChange.hpp"

#include "Library/LineDiff.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

std::optional<PageChange> PageChange::editing(const std::string& body,
                                              const std::optional<KBUpdateLimits>& limits) const {
  if (Text::trimWhitespaceAndNewlines(body).empty()) return std::nullopt;
  const std::size_t limit = limits ? limits->maxBodyCharacters : KBUpdateLimits{}.maxBodyCharacters;
  if (Text::characterCount(body) > limit) return std::nullopt;
  PageChange copy = *this;
  copy.after.body = body;
  // A new page has no old body, so its diff starts from empty text.
  copy.diff = LineDiff::diff(before ? std::string_view(before->body) : std::string_view(), body);
  copy.edited = true;
  return copy;
}

}  // namespace sundrelane
