#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Retrieval/PageSelector.hpp"

namespace sundrelane {

class SectionWordIndex;

// Ranks pages by the words they share with a conversation; needs no model and no index.
//
// The query is the word set of every message's content (any role) joined with spaces; the title is not
// used. A page scores 5 for each query word in its title text (the title, a space, and the last component
// of its location with "-" read as a space) and 1 for each query word in its body; each word counts once
// per part. Pages scoring 0 are dropped; the rest come best first, equal scores in the given order.
//
// Ranking a scan (selectScanned) keeps the words of the section's pages in an index (SectionWordIndex),
// so that a later ranking reads only the pages that changed; the other forms keep nothing. One selector
// serves one section. Any thread, several calls at once (the index has a mutex).
class KeywordPageSelector final : public PageSelector {
 public:
  KeywordPageSelector();
  ~KeywordPageSelector() override;
  KeywordPageSelector(const KeywordPageSelector&) = delete;
  KeywordPageSelector& operator=(const KeywordPageSelector&) = delete;

  // The word set of `text`: lower-cased with Unicode's default mapping (no locale), split into runs of
  // characters whose first scalar is a letter or a number (every other character separates words), runs
  // of at least 4 characters kept unless they are English stop words (StopWords::english). Words are in
  // NFC, so canonically equivalent spellings give the same word; the set orders them by code point.
  // Never fails but for std::bad_alloc.
  static std::set<std::string> words(std::string_view text);
  // The same words, in the same order, as a list.
  static std::vector<std::string> distinctWords(std::string_view text);

  // The words of `query` that are also words of `text` (query ∩ words(text)), found without building the
  // word set of `text`. Never fails but for std::bad_alloc.
  static std::set<std::string> sharedWords(const std::set<std::string>& query, std::string_view text);

  // See the class comment; `stop` is not used (nothing here is slow enough to stop).
  std::vector<PageID> select(const Conversation& conversation, const std::vector<SectionPage>& pages,
                             std::size_t limit, std::stop_token stop = {}) override;

  // The same ranking from the section's word index, brought up to `pages` first.
  std::vector<PageID> selectScanned(const Conversation& conversation,
                                    const std::vector<std::shared_ptr<const PageSearchEntry>>& pages,
                                    const PageBodyReader& bodies, std::size_t limit,
                                    std::stop_token stop = {}) override;

  // Brings the section's word index up to `pages` without ranking, so that the first selectScanned after
  // it reads nothing (run on a helper thread once a scan is at hand).
  void prepare(const std::vector<std::shared_ptr<const PageSearchEntry>>& pages, const PageBodyReader& bodies);

  // The title text a page is scored on: its title, a space, and its location's last component with "-"
  // read as a space.
  static std::string titleText(std::string_view title, const PageID& id);

  // The query words of a conversation: the words of every message's content joined with spaces.
  static std::set<std::string> queryWords(const Conversation& conversation);

 private:
  std::mutex mutex_;
  std::unique_ptr<SectionWordIndex> index_;  // made by the first selectScanned
};

}  // namespace sundrelane
