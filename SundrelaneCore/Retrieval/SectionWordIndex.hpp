#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Library/LibraryScan.hpp"

namespace sundrelane {

// The keyword words of every page of one Library section, so that the keyword ranking scores a query
// without reading a page's text again: per page, the distinct words (KeywordPageSelector::words) of its
// title text and of its body, as numbers into one dictionary of the section's words.
//
// It follows the store's scans: a scan entry is immutable and a changed page file gets a new one, so
// `update` reads only the entries it has not met (on helper threads) and forgets those that are gone; a
// write, undo, restore or delete reaches it through the next scan. A word no page holds any more leaves
// the dictionary.
//
// Not thread-safe: its owner orders the calls (KeywordPageSelector holds it under a mutex).
class SectionWordIndex {
 public:
  using Entries = std::vector<std::shared_ptr<const PageSearchEntry>>;

  SectionWordIndex();
  SectionWordIndex(const SectionWordIndex&) = delete;
  SectionWordIndex& operator=(const SectionWordIndex&) = delete;
  ~SectionWordIndex();

  // Makes the index hold exactly `pages`, in their order, reading with `bodies` (on the helper threads,
  // several at once) the bodies of those it has not met; a body that cannot be read has no words until an
  // update reads it.
  void update(const Entries& pages, const PageBodyReader& bodies);

  // For each page of the last update, in its order: 5 for each word of `query` in its title text (the
  // title, a space, and its location's last component with "-" read as a space) plus 1 for each in its
  // body. `query` holds words as KeywordPageSelector::words gives them.
  std::vector<std::size_t> scores(const std::set<std::string>& query) const;

  // Bytes the index keeps, roughly: its word lists and its dictionary (for measuring).
  std::size_t memoryBytes() const;
  // Distinct words in the dictionary.
  std::size_t dictionarySize() const noexcept { return idOf_.size(); }

 private:
  struct PageWords {
    std::shared_ptr<const PageSearchEntry> entry;  // held so that its address names no other entry
    std::vector<std::uint32_t> title, body;       // distinct word numbers
    std::uint64_t seen = 0;                        // the update that last met it
    bool bodyRead = false;                         // else its body is read again at the next update
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  // Reads pages' words on one thread; see SectionWordIndex.cpp.
  class Reader;

  // The number of `word`, a new one when the dictionary lacks it (used by no list yet).
  std::uint32_t numberOf(std::string_view word);
  void release(const std::vector<std::uint32_t>& ids);

  std::unordered_map<const PageSearchEntry*, PageWords> pages_;
  std::vector<const PageWords*> order_;  // as the last update gave them
  std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> idOf_;
  std::vector<const std::string*> wordOf_;  // by number; null for a free number
  std::vector<std::uint32_t> uses_;         // by number: the word lists that hold it
  std::vector<std::uint32_t> freeIds_;
  std::uint64_t updates_ = 0;
};

}  // namespace sundrelane
