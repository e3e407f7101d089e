#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Dates.hpp"

namespace sundrelane {

// One Library page: a small front-matter header, then the Markdown body. Its location is not part of
// the record; it is the PageID under which the page is stored.
//
// File form (lines joined with "\n"):
//     ---
//     title: Garden plan
//     tags: [home, "spring, 2026"]          (only when there are tags)
//     created: 2026-03-14T09:26:53Z
//     updated: 2026-03-15T18:02:11Z
//     ---
//
//     Dig beds.
// A title or tag is written bare unless it is empty, holds one of : # [ ] , " ' or a line break, or has
// white space at either end; then it goes between double quotes with \ " and line feeds escaped.
//
// A value: pure functions only, any thread.
struct Page {
  std::string title;
  std::vector<std::string> tags;  // in the order written
  Date created{};
  Date updated{};
  std::string body;  // the Markdown text after the header

  // The title a page file without front matter takes from its own text: the words of a level-1 heading
  // ("# Garden plan", closing "#"s dropped) on its first line that is not blank, trimmed; nothing when the
  // text does not begin so (a front-matter line "---" included) or the heading is empty.
  static std::optional<std::string> headingTitle(std::string_view text);

  // `body` as it reads under its title `title`: from the line after its first heading when that heading
  // (as headingTitle reads it) is the title itself, so it is not shown twice; else all of it.
  static std::string_view bodyBelowTitle(std::string_view body, std::string_view title);

  // Reads a page file's text. Never fails: whatever is malformed falls back, one field at a time, to
  // title `fallbackTitle`, no tags, both dates 1970-01-01T00:00:00Z and the whole text as body.
  // A text without a complete front matter ("---" line, header lines, "---" line) is all body, its line
  // endings untouched; with front matter, CR LF pairs are read as LF throughout. Unknown keys, lines
  // without ":" and dates that are not in the internet date-time form in UTC or with an offset are
  // ignored; a key given twice takes its last usable value.
  static Page parse(std::string_view text, std::string_view fallbackTitle);
  // The same, taking the text's buffer over as the body where it can, so a large page is not copied.
  static Page parse(std::string&& text, std::string_view fallbackTitle);
  // The same without copying the body: the page's other fields, and in `body` where the body lies, in
  // `text` or, for a text whose line endings are changed, in `normalised` (overwritten).
  static Page parseHeader(std::string_view text, std::string_view fallbackTitle, std::string_view& body,
                          std::string& normalised);
  // The body alone, as `parse` reads it, in the text's own buffer where it can: for whoever wants a page's
  // words and none of its header, which is then not read.
  static std::string bodyOf(std::string&& text);

  // The whole file text: the header above, a blank line, the body, and a final line feed unless the body
  // already ends with a line feed or a carriage return (which the line feed would turn into a CR LF pair).
  // Dates are written with whole seconds.
  std::string serialized() const;

  bool operator==(const Page&) const = default;
};

}  // namespace sundrelane
