/*
 * Makes the entries that scans share, names and explains the reasons a file was skipped, and
 * compares whole scans. An entry takes its links and hash from the body while it is being made and
 * keeps no body text.
 */
#include "Library/LibraryScan.hpp"

#include <algorithm>
#include <functional>

#include "Library/WikiLinks.hpp"

namespace sundrelane {

std::shared_ptr<const PageSearchEntry> PageSearchEntry::make(PageSummary summary, std::vector<std::string> tags,
                                                             std::string_view body) {
  return std::make_shared<const PageSearchEntry>(Made{}, std::move(summary), std::move(tags), WikiLinks::targets(body),
                                                 hashOf(body));
}

// std::hash promises equal results only within one run of the program, so these values must not be
// stored on disk and compared later.
std::uint64_t PageSearchEntry::hashOf(std::string_view body) noexcept { return std::hash<std::string_view>{}(body); }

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
  // Searches with rawValue itself, so the two directions cannot disagree. A new reason must be
  // added to this list as well, or its text will not be recognised.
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

// Entries shared between two scans match by pointer, without comparing their contents. The
// finishing time and read count take part too, so two scans of an unchanged folder can still be
// unequal.
bool LibraryScan::operator==(const LibraryScan& other) const {
  return std::equal(pages.begin(), pages.end(), other.pages.begin(), other.pages.end(),
                    [](const auto& a, const auto& b) { return a == b || *a == *b; }) &&
         skipped == other.skipped && scannedAt == other.scannedAt && pagesRead == other.pagesRead;
}

}  // namespace sundrelane
