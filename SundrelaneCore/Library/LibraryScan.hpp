#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Library/PageSummary.hpp"
#include "Platform/Dates.hpp"

namespace sundrelane {

// One usable page of a scan, with what the Library's searches need of its body but never the body itself,
// which is read again from the page's file by whoever needs it whole (KnowledgeBase::readBody): a large
// section's texts are not all kept. The page's `created` date is not kept. Immutable, so never copied: it
// is shared.
class PageSearchEntry {
  struct Made {};  // only `make` constructs

 public:
  // Finds the links of `body` (the page's text below its front matter).
  static std::shared_ptr<const PageSearchEntry> make(PageSummary summary, std::vector<std::string> tags,
                                                     std::string_view body);
  // The `bodyHash` of an entry made of `body`: whoever reads a body again tells by it whether the file
  // still holds the body the entry was made of.
  static std::uint64_t hashOf(std::string_view body) noexcept;

  PageSearchEntry(Made, PageSummary summary, std::vector<std::string> tags, std::vector<std::string> links,
                  std::uint64_t bodyHash) noexcept
      : summary(std::move(summary)), tags(std::move(tags)), links(std::move(links)), bodyHash(bodyHash) {}
  PageSearchEntry(const PageSearchEntry&) = delete;
  PageSearchEntry& operator=(const PageSearchEntry&) = delete;

  PageSummary summary;
  std::vector<std::string> tags;
  std::vector<std::string> links;  // the slugs the body links to (WikiLinks::targets)
  std::uint64_t bodyHash = 0;      // of the body's bytes: entries of different bodies differ, and whoever
                                   // keeps what it made of a body knows when to make it again

  bool operator==(const PageSearchEntry& other) const noexcept {
    return summary == other.summary && tags == other.tags && bodyHash == other.bodyHash && links == other.links;
  }
};

// Reads a scanned page's body again (KnowledgeBase::readBody); nothing when it cannot be read.
using PageBodyReader = std::function<std::optional<std::string>(const PageID&)>;

// A file that looks like a page (its extension is "md" in any letter case) but was not used.
struct SkippedFile {
  enum class Reason {
    nameNotAllowed,  // the name cannot be a page location, or the extension is not exactly "md"
    symbolicLink,    // the file is a link; links are never followed
    unreadable,      // it cannot be opened, or it is not UTF-8 text
  };

  std::string path;  // relative to the section folder, extension as found: ‘Notes/To Do.md’
  Reason reason = Reason::unreadable;

  bool operator==(const SkippedFile&) const = default;
};

// "nameNotAllowed", "symbolicLink", "unreadable".
std::string_view rawValue(SkippedFile::Reason reason) noexcept;
// The reason whose raw value is exactly `text`; nothing for any other text.
std::optional<SkippedFile::Reason> skippedReasonFromRawValue(std::string_view text) noexcept;
// The sentence shown to the user, telling what to do about it.
std::string_view explanation(SkippedFile::Reason reason) noexcept;

// The result of reading a whole Library section (KnowledgeBase::scan). Equal when every field is equal,
// pages compared by content.
struct LibraryScan {
  // Every usable page, by location path (code point order). The entries are immutable and shared with
  // the store's scan cache (and with earlier results), so a rescan copies no page text; never null.
  std::vector<std::shared_ptr<const PageSearchEntry>> pages;
  std::vector<SkippedFile> skipped;  // every page-like file not used, by relative path
  Date scannedAt{};                  // when the scan finished
  int pagesRead = 0;                 // page files read from disk in this scan (not from the cache)

  // The summary of every page, in the order of `pages`.
  std::vector<PageSummary> summaries() const;

  bool operator==(const LibraryScan& other) const;
};

}  // namespace sundrelane
