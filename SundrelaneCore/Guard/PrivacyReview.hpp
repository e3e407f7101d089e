#pragma once

// What the privacy review sheet shows of a message held before a cloud send: the findings grouped by kind,
// most severe first; the form each finding is listed in; the names line and the second confirmation's
// sentences; where the privacy gate's tags stand in the masked preview; and the sheet's fixed words.
// Pure functions; any thread. Never throw but std::bad_alloc.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Guard/PIIFinding.hpp"
#include "Guard/PIIKind.hpp"
#include "Platform/Words.hpp"

namespace sundrelane::PrivacyReview {

// The sheet's fixed words, by the keys its QML reads.
std::span<const ::sundrelane::Word> words();

// One kind found, with its distinct texts.
struct Group {
  PIIKind kind = PIIKind::secret;
  std::vector<std::string> items;  // exact texts, each once, in code point order of their NFC forms

  bool operator==(const Group&) const = default;
};

// One group per kind present in `findings`, high severity first; kinds of one severity in their declared
// order (allPIIKinds).
std::vector<Group> grouped(const std::vector<PIIFinding>& findings);

// "3 × Email address": the number of items, a multiplication sign, the kind's name.
std::string header(const Group& group);

// How an item is listed: a secret shows its first 4 and last 2 characters around eight bullets, or eight
// bullets alone when it has 8 characters or fewer (so that a short one is never shown whole); every other
// kind is shown as found.
std::string shownForm(std::string_view text, PIIKind kind);

// Whether the item gets "Never flag this": only for kinds the never-hide list can take back, since for the
// others the detail would be hidden and flagged again all the same.
bool offersNeverFlag(PIIKind kind);

// The tooltip of "Never flag this" for the text as found.
std::string neverFlagTip(std::string_view text);

// The recipients joined by ", then ".
std::string namesLine(const std::vector<std::string>& names);

// The second confirmation of sending as written: its title, its message for `findingCount` findings
// (repeats counted) and its destructive button.
std::string confirmTitle(std::string_view namesLine);
std::string confirmMessage(std::size_t findingCount, std::string_view namesLine);
std::string confirmButton(std::string_view namesLine);

// A run of the gate's tag shape in a text: "[" A-Z, then A-Z or "_" any number of times, "_", one or more
// digits, "]". Offsets in the text's code units.
struct TagRange {
  std::size_t start = 0;
  std::size_t length = 0;

  bool operator==(const TagRange&) const = default;
};

// Every run of the tag shape in `text`, left to right, none overlapping; in one pass over the text.
template <class Char>
std::vector<TagRange> tagRanges(std::basic_string_view<Char> text) {
  const auto upper = [](Char c) { return c >= Char('A') && c <= Char('Z'); };
  const auto digit = [](Char c) { return c >= Char('0') && c <= Char('9'); };
  std::vector<TagRange> ranges;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != Char('[') || i + 1 >= text.size() || !upper(text[i + 1])) {
      ++i;
      continue;
    }
    // The body is capitals, underscores and digits; a tag's body ends in "_" and digits after a capital
    // start. Any other character ends the candidate, and the search goes on from it.
    std::size_t j = i + 1;
    while (j < text.size() && (upper(text[j]) || digit(text[j]) || text[j] == Char('_'))) ++j;
    bool tag = j < text.size() && text[j] == Char(']');
    if (tag) {
      std::size_t k = j;
      while (k > i + 1 && digit(text[k - 1])) --k;
      // Digits must follow an underscore that follows the capitals-and-underscores start, with no digit
      // before that underscore.
      tag = k < j && k > i + 2 && text[k - 1] == Char('_');
      for (std::size_t m = i + 1; tag && m < k - 1; ++m) tag = upper(text[m]) || text[m] == Char('_');
    }
    if (tag) {
      ranges.push_back({i, j + 1 - i});
      i = j + 1;
    } else {
      i = j;
    }
  }
  return ranges;
}

}  // namespace sundrelane::PrivacyReview
