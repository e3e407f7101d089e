#include "Library/LibraryScan.hpp"

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "Library/WikiLinks.hpp"

namespace sundrelane {

std::shared_ptr<const PageSearchEntry> PageSearchEntry::make(PageSummary summary, std::vector<std::string> tags,
                                                             std::string_view body) {
  return std::make_shared<const PageSearchEntry>(Made{}, std::move(summary), std::move(tags), WikiLinks::targets(body),
                                                 std::hash<std::string_view>{}(body));
}

namespace {

struct SharedReads {
  struct Held {
    std::string body;
    unsigned left;  // readers still to take it
  };

  PageBodyReader read;
  unsigned readers;
  std::size_t bound;
  std::mutex mutex;
  std::unordered_map<PageID, Held> held;
  std::size_t heldBytes = 0;

  // One reader's share of `id`'s body, when it is held. Under `mutex`.
  std::optional<std::string> take(const PageID& id) {
    const auto found = held.find(id);
    if (found == held.end()) return std::nullopt;
    if (--found->second.left > 0) return found->second.body;
    std::string body = std::move(found->second.body);
    heldBytes -= body.size();
    held.erase(found);
    return body;
  }
};

}  // namespace

PageBodyReader readOnceFor(unsigned readers, PageBodyReader read, std::size_t heldBytes) {
  if (readers < 2) return read;
  auto shared = std::make_shared<SharedReads>();
  shared->read = std::move(read);
  shared->readers = readers;
  shared->bound = heldBytes;
  return [shared](const PageID& id) -> std::optional<std::string> {
    {
      const std::lock_guard lock(shared->mutex);
      if (std::optional<std::string> body = shared->take(id)) return body;
    }
    std::optional<std::string> body = shared->read(id);  // outside the lock: the readers read side by side
    if (!body) return body;
    const std::lock_guard lock(shared->mutex);
    // Another reader read it meanwhile and left it for the rest: this read was this reader's share.
    if (shared->take(id)) return body;
    if (shared->heldBytes + body->size() <= shared->bound) {
      shared->held.emplace(id, SharedReads::Held{*body, shared->readers - 1});
      shared->heldBytes += body->size();
    }
    return body;
  };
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
