#include "Retrieval/SectionWordIndex.hpp"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "Retrieval/KeywordPageSelector.hpp"

namespace sundrelane {
namespace {

// Pages read per helper thread at least: fewer are read on the calling thread alone.
constexpr std::size_t kPagesPerHelper = 64;

// The words of one page read on a helper thread, waiting to be numbered: each text's distinct words in
// code point order, each ended by a NUL (no word holds one).
struct ReadWords {
  std::string title, body;
};

// The distinct words of `text`, packed so. The words are gathered in buffers kept by the thread, so that
// reading a page allocates once.
std::string packedWords(std::string_view text) {
  thread_local std::string gathered;
  thread_local std::vector<std::pair<std::size_t, std::size_t>> spans;  // into `gathered`, which may move
  thread_local std::vector<std::string_view> words;
  gathered.clear();
  spans.clear();
  words.clear();
  KeywordPageSelector::forEachWord(text, [&](std::string_view word) {
    spans.emplace_back(gathered.size(), word.size());
    gathered.append(word);
  });
  for (const auto& [start, size] : spans) words.push_back(std::string_view(gathered).substr(start, size));
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  std::string packed;
  std::size_t size = 0;
  for (const std::string_view word : words) size += word.size() + 1;
  packed.reserve(size);
  for (const std::string_view word : words) packed.append(word).push_back('\0');
  return packed;
}

}  // namespace

SectionWordIndex::SectionWordIndex() : pool_(std::max(1u, std::thread::hardware_concurrency()) - 1) {}

SectionWordIndex::~SectionWordIndex() = default;

std::vector<std::uint32_t> SectionWordIndex::intern(std::string_view packed) {
  std::vector<std::uint32_t> ids;
  ids.reserve(static_cast<std::size_t>(std::count(packed.begin(), packed.end(), '\0')));
  for (std::size_t start = 0, end; start < packed.size(); start = end + 1) {
    end = packed.find('\0', start);
    const std::string_view word = packed.substr(start, end - start);
    auto found = idOf_.find(word);
    if (found == idOf_.end()) {
      std::uint32_t id;
      if (!freeIds_.empty()) {
        id = freeIds_.back();
        freeIds_.pop_back();
      } else {
        id = static_cast<std::uint32_t>(wordOf_.size());
        wordOf_.push_back(nullptr);
        uses_.push_back(0);
      }
      found = idOf_.emplace(std::string(word), id).first;
      wordOf_[id] = &found->first;  // node keys keep their address through rehashing
    }
    ++uses_[found->second];
    ids.push_back(found->second);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

void SectionWordIndex::release(const std::vector<std::uint32_t>& ids) {
  for (const std::uint32_t id : ids) {
    if (--uses_[id] > 0) continue;
    idOf_.erase(*wordOf_[id]);
    wordOf_[id] = nullptr;
    freeIds_.push_back(id);
  }
}

void SectionWordIndex::update(const Entries& pages) {
  const std::uint64_t update = ++updates_;
  std::vector<const PageSearchEntry*> unread;
  for (const auto& page : pages) {
    const auto found = pages_.find(page.get());
    if (found != pages_.end()) found->second.seen = update;
    else unread.push_back(page.get());
  }
  std::sort(unread.begin(), unread.end());
  unread.erase(std::unique(unread.begin(), unread.end()), unread.end());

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
  // threads; numbering them needs the one dictionary and runs here.
  std::vector<ReadWords> read(unread.size());
  std::atomic<std::size_t> next{0};
  const std::function<void()> job = [&] {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < unread.size();) {
      read[i].title = packedWords(KeywordPageSelector::titleText(unread[i]->summary.title, unread[i]->summary.pageID));
      read[i].body = packedWords(unread[i]->body);
    }
  };
  const std::size_t helpers = unread.size() / kPagesPerHelper;
  if (helpers == 0) job();
  else pool_.run(static_cast<unsigned>(std::min<std::size_t>(helpers, 64)), job);

  std::unordered_map<const PageSearchEntry*, std::shared_ptr<const PageSearchEntry>> owners;
  if (!unread.empty())
    for (const auto& page : pages) owners.emplace(page.get(), page);
  for (std::size_t i = 0; i < unread.size(); ++i) {
    PageWords& words = pages_[unread[i]];
    words.entry = owners.at(unread[i]);
    words.title = intern(read[i].title);
    words.body = intern(read[i].body);
    words.seen = update;
  }

  order_.clear();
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
