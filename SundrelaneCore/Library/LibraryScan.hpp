#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Library/PageSummary.hpp"
#include "Platform/Dates.hpp"

namespace sundrelane {

// One usable page of a scan. The page's `created` date is not kept.
struct PageSearchEntry {
  PageSummary summary;
  std::vector<std::string> tags;
  std::string body;

  bool operator==(const PageSearchEntry&) const = default;
};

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
