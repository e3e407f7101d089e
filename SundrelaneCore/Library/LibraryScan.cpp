#include "Library/LibraryScan.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

#include "Library/WikiLinks.hpp"
#include "Palette/PaletteRanking.hpp"

namespace sundrelane {
namespace {

// Allocates the shared state of an entry with its words' bytes after it, in the one block. The
// allocation happens before the entry is built, so the entry finds where its text goes through `tail`.
template <class T>
struct WithTail {
  using value_type = T;

  std::size_t extra;
  char** tail;

  WithTail(std::size_t extra, char** tail) noexcept : extra(extra), tail(tail) {}
  template <class U>
  WithTail(const WithTail<U>& other) noexcept : extra(other.extra), tail(other.tail) {}

  T* allocate(std::size_t n) {
    auto* block = static_cast<char*>(::operator new(n * sizeof(T) + extra));
    *tail = block + n * sizeof(T);
    return reinterpret_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) noexcept { ::operator delete(block); }

  template <class U>
  bool operator==(const WithTail<U>&) const noexcept { return true; }
};

}  // namespace

std::shared_ptr<const PageSearchEntry> PageSearchEntry::make(PageSummary summary, std::vector<std::string> tags,
                                                             std::string_view body) {
  std::vector<std::string> links = WikiLinks::targets(body);
  const std::string words = SearchText::distinctWordsOf(body);
  const std::uint64_t bodyHash = std::hash<std::string_view>{}(body);
  char* tail = nullptr;
  // The arguments are evaluated before the block exists; the text is copied into it by the entry's
  // construction, which comes after the allocation.
  struct Text {
    std::string_view source;
    char* const* tail;
    operator std::string_view() const noexcept {
      if (!source.empty()) std::memcpy(*tail, source.data(), source.size());
      return {*tail, source.size()};
    }
  };
  return std::allocate_shared<const PageSearchEntry>(WithTail<PageSearchEntry>(words.size(), &tail), Made{},
                                                      std::move(summary), std::move(tags), std::move(links),
                                                      Text{words, &tail}, bodyHash);
}

std::string_view rawValue(SkippedFile::Reason reason) noexcept {
  using Reason = SkippedFile::Reason;
  switch (reason) {
    case Reason::nameNotAllowed:
      return "nameNotAllowed";
    case Reason::symbolicLink:
      return "symbolicLink";
    case Reason::unreadable:
      return "unreadable";
  }
  return {};
}

std::optional<SkippedFile::Reason> skippedReasonFromRawValue(std::string_view text) noexcept {
  using Reason = SkippedFile::Reason;
  for (const Reason reason : {Reason::nameNotAllowed, Reason::symbolicLink, Reason::unreadable})
    if (rawValue(reason) == text) return reason;
  return std::nullopt;
}

std::string_view explanation(SkippedFile::Reason reason) noexcept {
  using Reason = SkippedFile::Reason;
  switch (reason) {
    case Reason::nameNotAllowed:
      return "Its name has capitals, spaces or other characters. Rename it with lowercase letters, numbers and "
             "dashes.";
    case Reason::symbolicLink:
      return "It is a link to somewhere else. Orvik does not follow links out of your Library.";
    case Reason::unreadable:
      return "Orvik could not open it, or it is not plain UTF-8 text.";
  }
  return {};
}

std::vector<PageSummary> LibraryScan::summaries() const {
  std::vector<PageSummary> list;
  list.reserve(pages.size());
  for (const auto& entry : pages) list.push_back(entry->summary);
  return list;
}

bool LibraryScan::operator==(const LibraryScan& other) const {
  return std::equal(pages.begin(), pages.end(), other.pages.begin(), other.pages.end(),
                    [](const auto& a, const auto& b) { return a == b || *a == *b; }) &&
         skipped == other.skipped && scannedAt == other.scannedAt && pagesRead == other.pagesRead;
}

}  // namespace sundrelane
