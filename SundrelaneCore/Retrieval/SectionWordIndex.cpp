#include "Retrieval/SectionWordIndex.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "Platform/WorkerPool.hpp"
#include "Retrieval/KeywordPageSelector.hpp"
#include "Retrieval/StopWords.hpp"
#include "Retrieval/WordRuns.hpp"

namespace sundrelane {
namespace {

// Pages read per helper thread at least: fewer are read on the calling thread alone.
constexpr std::size_t kPagesPerHelper = 64;
// Pages a thread takes at a time, so that threads seldom write next to each other's results.
constexpr std::size_t kPagesTaken = 8;

constexpr std::uint32_t kNoNumber = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// Numbers the words one thread meets, in the order met, so that a page's words are told apart by
// number: a word's text is kept, and tested against the stop words, once per thread rather than once per
// occurrence. The numbers are the reader's own; update turns them into the dictionary's afterwards.
// Every occurrence costs one lookup, so the words are kept in one open-addressing table over one buffer,
// and a run of ASCII letters and digits is looked up as it stands in the text, lower-cased on the way.
class alignas(64) SectionWordIndex::Reader {  // a cache line of its own: each thread writes its reader
 public:
  // The numbers of the distinct keywords of `text` (KeywordPageSelector::words), in the order met.
  std::vector<std::uint32_t> read(std::string_view text) {
    ++texts_;
    found_.clear();
    const auto take = [&](std::uint32_t number) {
      if (!keyword_[number] || lastText_[number] == texts_) return;
      lastText_[number] = texts_;
      found_.push_back(number);
    };
    WordRuns::forEachRun(
        text,
        [&](std::string_view run) {
          if (run.size() >= WordRuns::kMinimumCharacters) take(numberOf<true>(run));
          return false;  // taken here
        },
        [&](std::string_view word, std::size_t characters) {
          if (characters >= WordRuns::kMinimumCharacters) take(numberOf<false>(word));
        });
    return {found_.begin(), found_.end()};
  }

  std::string_view word(std::uint32_t number) const noexcept {
    const std::size_t start = number == 0 ? 0 : ends_[number - 1];
    return std::string_view(text_).substr(start, ends_[number] - start);
  }
  std::size_t size() const noexcept { return ends_.size(); }

  std::exception_ptr failure;  // what stopped this reader, if anything

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t number = kNoNumber;  // kNoNumber: free
  };

  // ASCII letters and digits lower-case by setting bit 0x20 (digits have it already), 8 bytes at a time.
  static constexpr std::uint64_t kLowerBits = 0x2020202020202020ull;

  static std::uint64_t mixed(std::uint64_t x) noexcept {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
  }
  // The hash of `word` in lower case; `asciiRun`: a run of ASCII letters and digits in any case.
  template <bool asciiRun>
  static std::uint64_t hashOf(std::string_view word) noexcept {
    const std::uint64_t lower = asciiRun ? kLowerBits : 0;
    std::uint64_t hash = word.size();
    std::size_t at = 0;
    for (std::uint64_t chunk; at + 8 <= word.size(); at += 8) {
      std::memcpy(&chunk, word.data() + at, 8);
      hash = mixed(hash ^ (chunk | lower));
    }
    const std::size_t rest = word.size() - at;
    std::uint64_t tail = 0;
    if (rest > 0) {
      std::memcpy(&tail, word.data() + at, rest);
      tail |= lower >> (8 * (8 - rest));
    }
    return mixed(hash ^ tail);
  }
  template <bool asciiRun>
  static bool same(std::string_view known, std::string_view word) noexcept {
    if constexpr (!asciiRun) return known == word;
    if (known.size() != word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
      if (known[k] != WordRuns::lowerASCII(word[k])) return false;
    return true;
  }

  // The number of `word` in lower case (see hashOf), given the next one when it is new.
  template <bool asciiRun>
  std::uint32_t numberOf(std::string_view word) {
    if (4 * (ends_.size() + 1) > 3 * slots_.size()) grow();
    const std::uint64_t hash = hashOf<asciiRun>(word);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.number == kNoNumber) {
        const auto number = static_cast<std::uint32_t>(ends_.size());
        const std::size_t start = text_.size();
        text_.append(word);
        if constexpr (asciiRun)
          for (std::size_t k = start; k < text_.size(); ++k) text_[k] = WordRuns::lowerASCII(text_[k]);
        ends_.push_back(text_.size());
        keyword_.push_back(!StopWords::english().contains(this->word(number)));
        lastText_.push_back(0);
        slot = {hash, number};
        return number;
      }
      if (slot.hash == hash && same<asciiRun>(this->word(slot.number), word)) return slot.number;
    }
  }

  void grow() {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(1024, 2 * slots_.size())));
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.number == kNoNumber) continue;
      std::size_t at = slot.hash & mask;
      while (slots_[at].number != kNoNumber) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;              // a power of two of them, at most three quarters taken
  std::string text_;                     // the words met, one after another
  std::vector<std::size_t> ends_;        // by number: where its word ends in `text_`
  std::vector<std::uint8_t> keyword_;    // by number: not a stop word
  std::vector<std::uint32_t> lastText_;  // by number: the text that last met it
  std::vector<std::uint32_t> found_;
  std::uint32_t texts_ = 0;
};

SectionWordIndex::SectionWordIndex() = default;

SectionWordIndex::~SectionWordIndex() = default;

std::uint32_t SectionWordIndex::numberOf(std::string_view word) {
  if (const auto found = idOf_.find(word); found != idOf_.end()) return found->second;
  std::uint32_t id;
  if (!freeIds_.empty()) {
    id = freeIds_.back();
    freeIds_.pop_back();
  } else {
    id = static_cast<std::uint32_t>(wordOf_.size());
    wordOf_.push_back(nullptr);
    uses_.push_back(0);
  }
  const auto made = idOf_.emplace(std::string(word), id).first;
  wordOf_[id] = &made->first;  // node keys keep their address through rehashing
  return id;
}

void SectionWordIndex::release(const std::vector<std::uint32_t>& ids) {
  for (const std::uint32_t id : ids) {
    if (--uses_[id] > 0) continue;
    idOf_.erase(*wordOf_[id]);
    wordOf_[id] = nullptr;
    freeIds_.push_back(id);
  }
}

void SectionWordIndex::update(const Entries& pages, const PageBodyReader& bodies) {
  // Left empty should this update fail, so that no score is given for pages half gone.
  order_.clear();
  const std::uint64_t update = ++updates_;
  Entries unread;
  for (const auto& page : pages) {
    // A page whose body could not be read (a file briefly out of reach) is read again, not left wordless.
    const auto found = pages_.find(page.get());
    if (found != pages_.end() && found->second.bodyRead) found->second.seen = update;
    else unread.push_back(page);
  }
  const auto byAddress = [](const auto& a, const auto& b) { return a.get() < b.get(); };
  std::sort(unread.begin(), unread.end(), byAddress);
  unread.erase(std::unique(unread.begin(), unread.end(), [](const auto& a, const auto& b) { return a.get() == b.get(); }),
               unread.end());

  // Pages gone since the last update give their words back first, so that their numbers are reused.
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (it->second.seen == update) {
      ++it;
      continue;
    }
    release(it->second.title);
    release(it->second.body);
    it = pages_.erase(it);
  }

  // Reading words is the slow part (case folding, and NFC for text beyond ASCII): it runs on the helper
  // threads, each with a reader of its own; numbering them needs the one dictionary and runs here.
  struct ReadWords {
    std::vector<std::uint32_t> title, body;  // in the numbers of its reader
    std::uint32_t reader = 0;
    bool bodyRead = false;
  };
  std::vector<ReadWords> read(unread.size());
  const std::size_t helpers = std::min<std::size_t>(unread.size() / kPagesPerHelper, 64);
  std::vector<Reader> readers(helpers + 1);
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint32_t> nextReader{0};
  const std::function<void()> job = [&] {
    const std::uint32_t r = nextReader.fetch_add(1, std::memory_order_relaxed);
    Reader& reader = readers[r];
    try {
      for (std::size_t begin; (begin = next.fetch_add(kPagesTaken, std::memory_order_relaxed)) < unread.size();)
        for (std::size_t i = begin; i < std::min(begin + kPagesTaken, unread.size()); ++i) {
          const PageSearchEntry& page = *unread[i];
          read[i].reader = r;
          read[i].title = reader.read(KeywordPageSelector::titleText(page.summary.title, page.summary.pageID));
          const std::optional<std::string> body = bodies(page.summary.pageID);
          read[i].bodyRead = body.has_value();
          read[i].body = reader.read(body ? *body : std::string_view());
        }
    } catch (...) {
      reader.failure = std::current_exception();
      next.store(unread.size(), std::memory_order_relaxed);  // the others stop too
    }
  };
  if (helpers == 0) job();
  else WorkerPool::shared().run(static_cast<unsigned>(helpers), job);
  for (const Reader& reader : readers)
    if (reader.failure) std::rethrow_exception(reader.failure);

  // Each reader's numbers become the dictionary's as its words are first met here.
  std::vector<std::vector<std::uint32_t>> numbers(readers.size());
  for (std::size_t r = 0; r < readers.size(); ++r) numbers[r].assign(readers[r].size(), kNoNumber);
  pages_.reserve(pages_.size() + unread.size());
  for (std::size_t i = 0; i < unread.size(); ++i) {
    std::vector<std::uint32_t>& ours = numbers[read[i].reader];
    const Reader& reader = readers[read[i].reader];
    const auto renumber = [&](std::vector<std::uint32_t>& ids) {
      for (std::uint32_t& id : ids) {
        std::uint32_t& number = ours[id];
        if (number == kNoNumber) number = numberOf(reader.word(id));
        ++uses_[number];
        id = number;
      }
    };
    renumber(read[i].title);
    renumber(read[i].body);
    PageWords& words = pages_[unread[i].get()];
    words.entry = std::move(unread[i]);
    words.title = std::move(read[i].title);
    words.body = std::move(read[i].body);
    words.seen = update;
    words.bodyRead = read[i].bodyRead;
  }

  order_.reserve(pages.size());
  for (const auto& page : pages) order_.push_back(&pages_.at(page.get()));
}

std::vector<std::size_t> SectionWordIndex::scores(const std::set<std::string>& query) const {
  std::vector<std::size_t> result(order_.size(), 0);
  std::vector<std::uint8_t> wanted(wordOf_.size(), 0);
  bool any = false;
  for (const std::string& word : query)
    if (const auto found = idOf_.find(word); found != idOf_.end()) wanted[found->second] = any = true;
  if (!any) return result;
  const auto hits = [&](const std::vector<std::uint32_t>& ids) {
    std::size_t count = 0;
    for (const std::uint32_t id : ids) count += wanted[id];
    return count;
  };
  for (std::size_t i = 0; i < order_.size(); ++i) result[i] = 5 * hits(order_[i]->title) + hits(order_[i]->body);
  return result;
}

std::size_t SectionWordIndex::memoryBytes() const {
  std::size_t bytes = 0;
  for (const auto& [entry, words] : pages_)
    bytes += sizeof(words) + sizeof(entry) + 16 + 4 * (words.title.capacity() + words.body.capacity());
  for (const auto& [word, id] : idOf_) bytes += sizeof(std::string) + sizeof(id) + 16 + (word.size() > 15 ? word.capacity() : 0);
  return bytes + 12 * wordOf_.size();
}

}  // namespace sundrelane
