#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <unicode/unistr.h>

#include "Platform/Text.hpp"

namespace sundrelane {

// Finds every occurrence of many literal terms in a text in one pass (an Aho-Corasick automaton over the
// terms' full case foldings), so the cost of a scan grows with the text and the occurrences, not with the
// number of terms times the text.
//
// A term occurs where a stretch of the text that starts and ends on whole scalars folds to the term's folding;
// its range is that stretch as written, whatever its case.
//
// Thread rule: immutable after construction; `occurrences` may run on any number of threads at once.
class TermMatcher {
 public:
  struct Occurrence {
    std::size_t term = 0;  // index into the terms given at construction
    Text::Range range;     // UTF-16 code units of the text

    bool operator==(const Occurrence&) const = default;
  };

  // `terms` are UTF-8; a term whose folding is empty never occurs. Never throws but std::bad_alloc.
  explicit TermMatcher(const std::vector<std::string>& terms);

  // Every occurrence of every term, overlapping ones included, ordered by where they end (and among those
  // ending together, longest first). Never throws but std::bad_alloc.
  std::vector<Occurrence> occurrences(const icu::UnicodeString& text) const;

 private:
  struct Node {
    int32_t fail = 0;
    int32_t outputLink = -1;   // the nearest node down the fail chain with terms of its own
    std::vector<std::size_t> terms;  // terms whose folding ends here
    int32_t depth = 0;         // folded units from the root
  };

  int32_t child(int32_t node, char16_t unit) const;

  std::vector<Node> nodes_;
  std::unordered_map<uint64_t, int32_t> edges_;  // (node << 16 | unit) -> child
  std::array<int32_t, 128> rootChildren_{};      // the root's children by ASCII unit, -1 for none
  std::size_t ringMask_ = 0;                     // 2^k - 1 with 2^k > the deepest term's folded length
};

}  // namespace sundrelane
