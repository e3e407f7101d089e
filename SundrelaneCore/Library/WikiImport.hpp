#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Library/Page.hpp"
#include "Library/PageID.hpp"
#include "Platform/Dates.hpp"
#include "Library/KBUpdateProposal.hpp"

// Turns a finished text (a document already read, a feed article, a note) into new pages for one Library
// section, exactly as the text reads: cut at paragraph bounds into pages of limited size, named from the
// title, clear of the locations the section already uses, each headed by a line naming its source, and
// wrapped as a proposal of new pages for the ordinary review.
//
// Character counts here are user-perceived characters (grapheme clusters), not bytes.
// Pure functions of their arguments and of the user's locale and time zone (for the date in the source
// line); any thread. The caller reads the section's locations before `plan`, so a page made in between
// escapes the clash test.
namespace sundrelane::WikiImport {

struct PlannedPage {
  PageID id;
  Page page;

  bool operator==(const PlannedPage&) const = default;
};

struct Result {
  std::vector<PlannedPage> pages;  // first part first

  bool operator==(const Result&) const = default;
};

// The pages for `text`, each tagged "imported", created and updated `now`, and titled with the display
// title (`title`, or `sourceName` when `title` is empty), followed by " (part i of n)" when there are
// several. Every body starts with "_Imported from “<sourceName without straight double quotes>” on
// <now as the locale's abbreviated date>._" and a blank line; every part after the first then says
// "_Continued from part <i − 1>._" and a blank line before its text.
//
// Locations: `folder` + "/" (when given) + the display title's `slug`, with "-part-<i>" behind it when
// there are several parts. When any part's location is in `existing`, the name takes "-2", then "-3" and
// so on up to "-100", every part of a candidate being free.
//
// Throws DocumentError(noReadableText) when `text` is only white space and line breaks;
// KBError(invalidPageID) with the first path that is not a valid location (a folder with capitals or
// spaces, or with too many components); KBError(invalidPageID) with the first taken path of the last
// candidate when all hundred names are taken; std::invalid_argument when `maxPageCharacters` is 0.
Result plan(std::string_view text, std::string_view sourceName, std::string_view title,
            const std::optional<std::string>& folder, const std::set<PageID>& existing, std::size_t maxPageCharacters,
            Date now);

// One new-page change per planned page, in order: no `before`, reason "Imported document", the line diff
// of an empty text against the body, no warnings, no source, both flags false; nothing rejected.
// Never fails but for std::bad_alloc.
KBUpdateProposal proposal(const Result& result);

// The page texts of `text`: the text alone when it has at most `maxCharacters` characters; otherwise
// its paragraphs (pieces between "\n\n", taken literally: "\r\n\r\n" is no break) filled greedily into
// pages joined by "\n\n", a paragraph longer than the limit cut into pages of exactly `maxCharacters`
// characters with its rest starting the next page.
// Throws std::invalid_argument when `maxCharacters` is 0.
std::vector<std::string> split(std::string_view text, std::size_t maxCharacters);

// The slug of a title for imported page names: folded with the fixed "en_US" rules as page slugs are
// (lower case, accents removed, whatever the user's locale), every run of characters other than ASCII
// letters and digits turned into one "-", at most 60 characters, no "-" at either end; "document" when
// nothing is left. Never fails.
std::string slug(std::string_view title);

}  // namespace sundrelane::WikiImport
