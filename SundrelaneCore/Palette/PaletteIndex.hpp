#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Palette/PaletteRanking.hpp"
#include "Palette/PaletteSearch.hpp"

namespace sundrelane {

// The palette's candidates with an inverted index over their words, so that a keystroke ranks tens of
// thousands of them by walking the postings of the few words that match the query instead of visiting every
// candidate. Its ranks and order are exactly those of PaletteRanking::rank and PaletteSearch::results.
//
// The candidates' bodies are kept only as postings: each candidate's `bodyText` is present but empty.
// Immutable once built; its const operations are safe on any thread.
class PaletteIndex {
 public:
  PaletteIndex() = default;
  explicit PaletteIndex(std::vector<PaletteCandidate> candidates);

  const std::vector<PaletteCandidate>& candidates() const noexcept { return candidates_; }
  std::size_t size() const noexcept { return candidates_.size(); }
  bool empty() const noexcept { return candidates_.empty(); }

  // Every candidate that matches `query` (which has at least one word), with its tier, ordered by tier,
  // section order, title collation key and id.
  std::vector<PaletteResult> search(const PaletteRanking::Query& query) const;

 private:
  // The ids [first, last) of the words beginning with `prefix`.
  std::pair<std::uint32_t, std::uint32_t> prefixRange(std::string_view prefix) const;
  std::string_view token(std::uint32_t id) const noexcept {
    return {vocabulary_.data() + tokenStart_[id], tokenStart_[id + 1] - tokenStart_[id] - 1};
  }

  std::vector<PaletteCandidate> candidates_;
  std::string vocabulary_;                   // the distinct words, ascending, each followed by '\n'
  std::vector<std::uint32_t> tokenStart_;    // where each word starts in vocabulary_, and its end
  std::vector<std::uint32_t> fieldStart_;    // per word, its run in fieldPostings_
  std::vector<std::uint32_t> fieldPostings_;  // candidate << 2 | 1 (in the title) | 2 (in the details)
  std::vector<std::uint32_t> bodyStart_;     // per word, its run in bodyPostings_
  std::vector<std::uint32_t> bodyPostings_;  // candidates whose body has the word
  std::vector<std::uint32_t> byOrder_;       // candidates by section order, title key and id
};

}  // namespace sundrelane
