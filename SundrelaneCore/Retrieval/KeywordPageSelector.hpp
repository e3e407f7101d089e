#pragma once

#include <cstddef>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Retrieval/PageSelector.hpp"

namespace sundrelane {

// Ranks pages by the words they share with a conversation; needs no model and no index.
//
// The query is the word set of every message's content (any role) joined with spaces; the title is not
// used. A page scores 5 for each query word in its title text (the title, a space, and the last component
// of its location with "-" read as a space) and 1 for each query word in its body; each word counts once
// per part. Pages scoring 0 are dropped; the rest come best first, equal scores in the given order.
//
// A value without state: every operation may run on any thread, several at once.
class KeywordPageSelector final : public PageSelector {
 public:
  // The word set of `text`: lower-cased with Unicode's default mapping (no locale), split into runs of
  // characters whose first scalar is a letter or a number (every other character separates words), runs
  // of at least 4 characters kept unless they are English stop words (StopWords::english). Words are in
  // NFC, so canonically equivalent spellings give the same word; the set orders them by code point.
  // Never fails but for std::bad_alloc.
  static std::set<std::string> words(std::string_view text);

  // The words of `query` that are also words of `text` (query ∩ words(text)), found without building the
  // word set of `text`. Never fails but for std::bad_alloc.
  static std::set<std::string> sharedWords(const std::set<std::string>& query, std::string_view text);

  // See the class comment; `stop` is not used (nothing here is slow enough to stop).
  std::vector<PageID> select(const Conversation& conversation, const std::vector<SectionPage>& pages,
                             std::size_t limit, std::stop_token stop = {}) override;
};

}  // namespace sundrelane
