#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "Guard/HideList.hpp"
#include "Guard/PIIFinding.hpp"
#include "Guard/PIIKind.hpp"
#include "Platform/Regex.hpp"

namespace sundrelane {

// The configuration of one scan for personal data in a text about to leave the machine. A plain value:
// callers build a new one whenever the hide list or the name-finder switch changes.
//
// A scan runs four stages over the whole text, each adding to one list of findings in which earlier stages
// and earlier rows win (a match that overlaps a finding already collected is dropped):
//   1. the pattern table (secrets, identity, card and bank numbers, e-mail, phone, IP addresses);
//   2. the street-address finder, when `findAddresses`;
//   3. the hide list's terms, longest first, each matched literally and case-insensitively where no letter or
//      digit touches it;
//   4. the name finder (people, places, organisations), when `findNames`.
// Then findings whose kind a never-hide term can suppress and whose text equals one (ignoring case) are
// removed, and the rest are sorted by position.
//
// Thread rule: scans touch only their own state and read-only shared tables; any number may run at once, on
// one detector or many.
class PIIDetector {
 public:
  // The whole-match ranges of a row, left to right and non-overlapping, in UTF-16 code units of the text.
  using Scanner = std::function<std::vector<Text::Range>(const icu::UnicodeString&)>;
  // Positions of a text, ascending, in UTF-16 code units.
  using Starts = std::function<std::vector<int32_t>(const icu::UnicodeString&)>;

  // One row of the pattern table.
  struct Rule {
    PIIKind kind;
    Regex regex;
    std::size_t group = 0;                             // the capture group that is the finding (0: whole match)
    std::function<bool(std::string_view)> validate;  // empty: every match counts
    std::string_view requiredText;  // text every match contains; the row is skipped for a text without it
    // When set, finds the row's matches in time linear in the text, in place of `regex` (a backtracking
    // engine takes quadratic time on some texts for it); `regex` is then the pattern it stands for, with the
    // same matches on everything a person writes. Rows with a scanner report group 0.
    Scanner scanner;
    // When set, every position where a match of `regex` may start (found far faster than trying the pattern at
    // every position): the pattern is tried there alone, with what allMatches would find.
    Starts starts;
  };

  // The seventeen rows, in the order they are tried; compiled once per process on first use.
  static const std::vector<Rule>& rules();

  // Sets `findAddresses` to `findNames`. Builds one matcher for all of the hide list's terms once, for every
  // scan of this detector: a scan finds the terms in one pass, however many there are. Never throws but
  // std::bad_alloc.
  PIIDetector(bool findNames, HideList hideList);

  bool findNames;
  HideList hideList;  // its terms and never-hide terms are used; its own `findNames` is not read
  bool findAddresses;

  // The findings of `text` (UTF-8; ranges count its UTF-16 code units), sorted by location, pairwise
  // non-overlapping. Empty text gives none. Never reports an error: a stage that cannot run is skipped.
  std::vector<PIIFinding> scan(std::string_view text) const;

 private:
  struct CompiledTerms;

  // The term matcher of `hideList` as it was when it was built; a scan of a list changed since then builds its
  // own.
  std::shared_ptr<const CompiledTerms> compiledTerms_;
};

// Card-number test: 13 to 19 digits (other characters skipped), not all the same digit, Luhn sum a multiple
// of 10.
bool luhnValid(std::string_view text) noexcept;

// ISO 13616 test: without spaces 15 to 34 characters of digits and capitals, whose mod-97 check gives 1.
bool ibanValid(std::string_view text) noexcept;

// The e-mail row's matches (`[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,}` as a
// backtracking engine finds them) in linear time, with the parts bounded as RFC 5321 bounds them: at most 64
// characters before the "@" (a longer run gives its last 64) and a domain read within 255 characters after it.
std::vector<Text::Range> emailMatches(const icu::UnicodeString& text);

// The private-key row's matches (a PEM BEGIN line whose label ends in PRIVATE KEY through the nearest END line
// of the same form) in linear time: each line is looked for once, not again from every BEGIN line.
std::vector<Text::Range> privateKeyMatches(const icu::UnicodeString& text);

// Where the secret-assignment row ("password: ...", "API_KEY=...") may match: each position within the longest
// keyword's length before the whitespace before each ":" or "=".
std::vector<int32_t> assignmentStarts(const icu::UnicodeString& text);

// Exactly four numbers 0 to 255 between dots; not "0.0.0.0" and not loopback ("127." at the start).
bool ipv4Valid(std::string_view text) noexcept;

}  // namespace sundrelane
