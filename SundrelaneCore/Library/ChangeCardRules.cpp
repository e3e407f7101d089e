/*
 * Judges a typed draft, picks and labels the diff lines a change card shows, and decides its
 * warning and its initial tick. The functions keep no state and do not call one another, so they
 * may be called in any order. Whoever calls draftProblem can pass its result to problemSentence
 * for the wording.
 */
#include "Library/ChangeCardRules.hpp"

#include <algorithm>

#include "Library/KBUpdateLimits.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::ChangeCardRules {

// Emptiness is judged on the trimmed text but length on the draft as given, so white space at the
// ends counts towards the limit.
std::optional<DraftProblem> draftProblem(std::string_view draft) {
  if (Text::trimWhitespaceAndNewlines(draft).empty()) return DraftProblem::empty;
  const std::size_t limit = KBUpdateLimits{}.maxBodyCharacters;
  // A character is at least one byte, so a text of no more bytes than the limit needs no counting.
  if (draft.size() > limit && Text::characterCount(draft) > limit) return DraftProblem::tooLong;
  return std::nullopt;
}

std::string_view problemSentence(DraftProblem problem) noexcept {
  switch (problem) {
    case DraftProblem::empty: return "The page can’t be empty. If you leave it like this, the original text is saved.";
    case DraftProblem::tooLong: return "That is too long for one page. If you leave it like this, the original text is saved.";
  }
  return {};
}

std::vector<ExcerptLine> diffExcerpt(const std::vector<DiffLine>& diff) {
  const auto changed = [&](std::size_t i) { return i < diff.size() && diff[i].kind != DiffLine::Kind::same; };
  std::vector<ExcerptLine> kept;
  for (std::size_t i = 0; i < diff.size(); ++i)
    if (changed(i) || (i > 0 && changed(i - 1)) || changed(i + 1)) kept.push_back({i, diff[i].kind, diff[i].text});
  return kept;
}

std::string_view prefix(DiffLine::Kind kind) noexcept {
  switch (kind) {
    case DiffLine::Kind::added: return "+ ";
    case DiffLine::Kind::removed: return "\u2212 ";
    case DiffLine::Kind::same: return "  ";
  }
  return "  ";
}

std::string_view kindName(DiffLine::Kind kind) noexcept {
  switch (kind) {
    case DiffLine::Kind::added: return "added";
    case DiffLine::Kind::removed: return "removed";
    case DiffLine::Kind::same: return "same";
  }
  return "same";
}

bool replacesExistingText(const PageChange& shown, bool isInstruction) noexcept {
  // An edited line counts too: DiffLine has no kind for it, so its old wording can only appear as
  // removed.
  return !isInstruction && !shown.isNew() &&
         std::any_of(shown.diff.begin(), shown.diff.end(),
                     [](const DiffLine& line) {
                       return line.kind == DiffLine::Kind::removed && !Text::trimWhitespace(line.text).empty();
                     });
}

bool startsTicked(const PageChange& change) noexcept { return !change.needsAttention; }

}  // namespace sundrelane::ChangeCardRules
