#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Readable plain text from the small HTML fragments that feeds put into titles and summaries: a fixed series
// of pattern replacements, not an HTML parser. Pure functions; any thread. Texts may hold U+0000 (a decoded
// "&#0;"), so they are always handled with their length.
namespace sundrelane::PlainText {

// The character limit of an article summary.
inline constexpr std::size_t summaryLimit = 4000;

// `html` as plain text, in this order: script, style and head elements that open and close on one line go
// with their content; comments go; line breaks and the ends of paragraphs, divisions, list items, headings
// and table rows become line feeds; list items start with "• "; every other tag goes (so does anything
// between a "<" and a later ">"); character references are decoded (decodeEntities); runs of spaces, tabs
// and no-break spaces fold to one space, a space next to a line feed goes, at most one empty line stays
// between paragraphs, and both ends are trimmed. A result longer than `limit` characters (grapheme
// clusters) is cut to its first `limit`, trimmed again, and ends with "…".
std::string fromHTML(std::string_view html, std::size_t limit);

// `text` with the common named references (&nbsp; as a plain space, &lt; &gt; &quot; &#39; &apos; &rsquo;
// &lsquo; &rdquo; &ldquo; &ndash; &mdash; &hellip;) and numeric ones ("&#8217;", "&#x2019;", lower-case x
// only) decoded, and "&amp;" last, so "&amp;lt;" ends as the text "&lt;". A numeric reference to no Unicode
// scalar (a surrogate, above U+10FFFF, more than 32 bits) stays as written.
std::string decodeEntities(std::string_view text);

}  // namespace sundrelane::PlainText
