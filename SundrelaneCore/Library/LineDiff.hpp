#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Library/DiffLine.hpp"

// Line-by-line comparison of two texts, used for page history deltas and for the review of page changes.
//
// Lines: an empty text has no lines; any other text is cut at every line feed, so a text ending in a line
// feed has an empty last line. Two lines are the same when their bytes are equal (for well-formed UTF-8,
// the same Unicode scalars; no normalisation).
//
// Pure functions; any thread.
namespace sundrelane::LineDiff {

// Above this many old × new lines the diff no longer looks for common lines.
inline constexpr std::size_t maxComparedLinePairs = 4'000'000;

// The lines of `text` as views into it; joining them with "\n" gives `text` back exactly.
std::vector<std::string_view> splitLines(std::string_view text);

// `lines` joined with one "\n" between neighbours; the inverse of splitLines.
std::string joinLines(const std::vector<std::string_view>& lines);

// A valid edit script from `oldText` to `newText`, in reading order: the `same` and `added` lines are the
// new lines, the `same` and `removed` lines are the old lines. It keeps a longest common subsequence of
// lines; where removing and adding keep it equally long, the old line is reported removed first. When
// old lines × new lines exceed maxComparedLinePairs, every old line is `removed`, then every new line is
// `added`. Costs time and memory in proportion to old × new lines (2 bytes per pair); never throws but
// std::bad_alloc.
std::vector<DiffLine> diff(std::string_view oldText, std::string_view newText);

}  // namespace sundrelane::LineDiff
