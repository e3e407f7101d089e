#pragma once

// The rules of one change card in the review of proposed page changes: why a typed wording cannot be
// used, which lines of a change's line diff the card shows, and whether a change starts ticked.
// Pure functions; any thread. Never throw but std::bad_alloc.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Library/DiffLine.hpp"
#include "Library/PageChange.hpp"

namespace sundrelane::ChangeCardRules {

// Why a page body typed by the user (or returned by a revision) cannot replace a proposal.
enum class DraftProblem { empty, tooLong };

// The problem of `draft`, checked as PageChange::editing does without limits: empty when nothing but
// white space and line breaks remains, too long above 40,000 characters (grapheme clusters); nothing
// when it can be used. Cheap for a short text: characters are counted only when the bytes exceed the
// limit.
std::optional<DraftProblem> draftProblem(std::string_view draft);

// The sentence the card shows under its editor for `problem`.
std::string_view problemSentence(DraftProblem problem) noexcept;

// One line of a card's diff excerpt: its number in the whole diff, what happened to it and its text.
struct ExcerptLine {
  std::size_t number = 0;
  DiffLine::Kind kind = DiffLine::Kind::same;
  std::string text;

  bool operator==(const ExcerptLine&) const = default;
};

// The lines of `diff` a card shows: every added or removed line with one unchanged line of context on
// each side, in order, with nothing marking a gap. Empty when no line changed.
std::vector<ExcerptLine> diffExcerpt(const std::vector<DiffLine>& diff);

// A card row's prefix: "+ " added, "− " (U+2212) removed, two spaces unchanged.
std::string_view prefix(DiffLine::Kind kind) noexcept;

// The name QML styles a diff row by: "added", "removed" or "same".
std::string_view kindName(DiffLine::Kind kind) noexcept;

// Whether the card of `shown` (the change as the card shows it: with the user's wording or a revision
// when one is in force) must say that it replaces text of the page: it takes away or changes a line the
// page has now (a blank line does not count), in a review whose header promises that existing pages only get text added (a save, not
// an instruction).
bool replacesExistingText(const PageChange& shown, bool isInstruction) noexcept;

// Whether the review opens with `change` ticked: only a change that needs no attention.
bool startsTicked(const PageChange& change) noexcept;

}  // namespace sundrelane::ChangeCardRules
