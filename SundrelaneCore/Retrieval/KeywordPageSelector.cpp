/*
 * Ranks a section's pages by the words they share with a conversation. select scans each title and
 * body with a WordCounter, while selectScanned takes its scores from a SectionWordIndex kept
 * between calls and guarded by `mutex_`; both get their query from queryWords and pass the scores
 * to `best`. Scores are matched to pages by position, so the order of the page list must hold from
 * scoring to ranking.
 */
#include "Retrieval/KeywordPageSelector.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

#include "Retrieval/SectionWordIndex.hpp"
#include "Retrieval/StopWords.hpp"
#include "Retrieval/WordRuns.hpp"

namespace sundrelane {
namespace {

using WordRuns::forEachRun;
using WordRuns::kindOf;
using WordRuns::lowerASCII;
using WordRuns::kMinimumCharacters;

// The first (up to) 8 bytes of an ASCII word in lower case, as one number, for quick comparisons.
std::uint64_t lowerPrefix(std::string_view word) noexcept {
  std::uint64_t value = 0;
  const std::size_t count = std::min<std::size_t>(8, word.size());
  // The first character goes into the lowest byte: "ab" gives 0x6261. The cast to unsigned char
  // keeps a byte above 127 from spreading its sign over the higher bytes.
  for (std::size_t k = 0; k < count; ++k) value |= std::uint64_t(static_cast<unsigned char>(lowerASCII(word[k]))) << (8 * k);
  return value;
}

// Counts which of a fixed set of words occur in texts.
class WordCounter {
 public:
  // `seen_` starts at 0 and the first text is generation 1, so no word looks counted beforehand.
  explicit WordCounter(const std::set<std::string>& words) : seen_(words.size(), 0) {
    std::size_t index = 0;
    words_.reserve(words.size());
    for (const std::string& word : words) {
      words_.push_back(&word);
      index_.emplace(word, index++);
      const bool ascii = std::all_of(word.begin(), word.end(), [](char c) { return kindOf(c) == 1; });
      // Words of 32 bytes or more share the last slot: one of 40 bytes goes into slot 32.
      // forEachHit must pick the slot in the same way, or it would pass over words that do occur.
      if (ascii) prefixes_[std::min(word.size(), kLongWord)].push_back(lowerPrefix(word));
    }
  }

  bool empty() const noexcept { return index_.empty(); }

  // How many of the words occur in `text` at least once.
  std::size_t distinctHits(std::string_view text) {
    std::size_t hits = 0;
    forEachHit(text, [&](std::size_t) { ++hits; });
    return hits;
  }

  // The words that occur in `text`.
  std::set<std::string> hitsIn(std::string_view text) {
    std::set<std::string> hits;
    forEachHit(text, [&](std::size_t index) { hits.insert(*words_[index]); });
    return hits;
  }

 private:
  // Calls `onHit(index)` once for each word that occurs in `text`.
  template <typename OnHit>
  void forEachHit(std::string_view text, OnHit&& onHit) {
    // A new generation makes every mark in `seen_` stale at once, with no need to clear the vector
    // for each text.
    ++generation_;
    forEachRun(
        text,
        [this](std::string_view run) {
          const std::vector<std::uint64_t>& candidates = prefixes_[std::min(run.size(), kLongWord)];
          if (candidates.empty()) return false;
          const std::uint64_t prefix = lowerPrefix(run);
          // A match here only lets the run through to the lookup: "container" and "contained" have
          // the same length and the same first 8 bytes, and only `index_` tells them apart.
          return std::find(candidates.begin(), candidates.end(), prefix) != candidates.end();
        },
        [&](std::string_view word, std::size_t) {
          const auto found = index_.find(word);
          // The second test makes a repeated word count once per text.
          if (found == index_.end() || seen_[found->second] == generation_) return;
          seen_[found->second] = generation_;
          onHit(found->second);
        });
  }

  // Being transparent, it lets `index_` be searched with a string_view without building a
  // std::string for each run.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };

  std::vector<const std::string*> words_;  // into the set given, which outlives the counter
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
  // The lower-case prefixes of the ASCII words by byte length (the last slot holds every longer word), so
  // that most runs are passed over without a lookup.
  static constexpr std::size_t kLongWord = 32;
  std::array<std::vector<std::uint64_t>, kLongWord + 1> prefixes_;
  std::vector<std::uint32_t> seen_;  // generation in which each word was last counted
  std::uint32_t generation_ = 0;
};

// The ids of the `limit` best-scoring pages (score 0 dropped), best first, equal scores in page order.
template <typename IdOf>
std::vector<PageID> best(const std::vector<std::size_t>& scores, std::size_t limit, IdOf idOf) {
  std::vector<std::pair<std::size_t, std::size_t>> scored;  // (score, index)
  for (std::size_t i = 0; i < scores.size(); ++i)
    if (scores[i] > 0) scored.emplace_back(scores[i], i);
  const std::size_t count = std::min(limit, scored.size());
  // The index breaks ties because partial_sort does not keep equal elements in order. Scores 3, 0,
  // 7, 3 with a limit of 2 give pages 2 and 0.
  const auto better = [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); };
  std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(count), scored.end(), better);
  std::vector<PageID> ids;
  ids.reserve(count);
  for (std::size_t k = 0; k < count; ++k) ids.push_back(idOf(scored[k].second));
  return ids;
}

}  // namespace

// Constructor and destructor are defined here because the header only declares SectionWordIndex,
// and destroying the unique_ptr needs the complete type.
KeywordPageSelector::KeywordPageSelector() = default;
KeywordPageSelector::~KeywordPageSelector() = default;

std::vector<std::string> KeywordPageSelector::distinctWords(std::string_view text) {
  const auto& stopWords = StopWords::english();
  std::vector<std::string> result;
  forEachRun(
      text, [](std::string_view run) { return run.size() >= kMinimumCharacters; },
      [&](std::string_view word, std::size_t characters) {
        // The test on the run counts bytes and is only a cheap first pass. "été" has 5 bytes in
        // UTF-8 but 3 characters, so the minimum of 4 has to be tested again in characters.
        if (characters >= kMinimumCharacters && !stopWords.contains(word)) result.emplace_back(word);
      });
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

std::set<std::string> KeywordPageSelector::words(std::string_view text) {
  std::vector<std::string> list = distinctWords(text);
  // The list is already sorted and free of duplicates, so the set is built in linear time.
  return std::set<std::string>(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
}

std::set<std::string> KeywordPageSelector::sharedWords(const std::set<std::string>& query, std::string_view text) {
  if (query.empty()) return {};
  return WordCounter(query).hitsIn(text);
}

// Title "Swift" at "topics/swift-tips" gives "Swift swift tips"; the repeated word does no harm,
// as a word counts once per text.
std::string KeywordPageSelector::titleText(std::string_view title, const PageID& id) {
  std::string text(title);
  text += ' ';
  std::string slug = id.slug();
  std::replace(slug.begin(), slug.end(), '-', ' ');
  return text + slug;
}

std::set<std::string> KeywordPageSelector::queryWords(const Conversation& conversation) {
  std::string query;
  for (const ChatMessage& message : conversation.messages) {
    // Without the space, a message ending in "blue" and a next one starting with "bird" would give
    // the word "bluebird". Comparing addresses finds the first message, so even an empty one is
    // followed by a space.
    if (&message != &conversation.messages.front()) query += ' ';
    query += message.content;
  }
  return words(query);
}

std::vector<PageID> KeywordPageSelector::select(const Conversation& conversation, const std::vector<SectionPage>& pages,
                                                std::size_t limit, std::stop_token) {
  const std::set<std::string> query = queryWords(conversation);
  // The counter keeps pointers into `query`, so `query` must stay alive and unchanged as long as
  // the counter is used.
  WordCounter counter(query);
  if (counter.empty() || limit == 0) return {};

  std::vector<std::size_t> scores(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const SectionPage& entry = pages[i];
    // The two calls count separately, so a word in both title and body adds 6. Two query words in
    // the title text and three in the body give 5 * 2 + 3 = 13.
    scores[i] = 5 * counter.distinctHits(titleText(entry.page.title, entry.id)) + counter.distinctHits(entry.page.body);
  }
  return best(scores, limit, [&](std::size_t i) { return pages[i].id; });
}

void KeywordPageSelector::prepare(const std::vector<std::shared_ptr<const PageSearchEntry>>& pages,
                                  const PageBodyReader& bodies) {
  // selectScanned takes the same mutex, so a ranking that starts during the update waits and then
  // finds the index filled.
  const std::lock_guard lock(mutex_);
  if (!index_) index_ = std::make_unique<SectionWordIndex>();
  index_->update(pages, bodies);
}

std::vector<PageID> KeywordPageSelector::selectScanned(const Conversation& conversation,
                                                       const std::vector<std::shared_ptr<const PageSearchEntry>>& pages,
                                                       const PageBodyReader& bodies, std::size_t limit,
                                                       std::stop_token) {
  const std::set<std::string> query = queryWords(conversation);
  // Returns before the index is touched, so a conversation without query words causes no page to
  // be read.
  if (query.empty() || limit == 0) return {};
  std::vector<std::size_t> scores;
  {
    // One lock covers both the update and the scoring; between two locks, another call could bring
    // the index to a different page list. The scores are held locally, so the ranking below runs
    // without the lock.
    const std::lock_guard lock(mutex_);
    if (!index_) index_ = std::make_unique<SectionWordIndex>();
    index_->update(pages, bodies);
    scores = index_->scores(query);
  }
  return best(scores, limit, [&](std::size_t i) { return pages[i]->summary.pageID; });
}

}  // namespace sundrelane
