#pragma once

#include <string>
#include <string_view>

// The typographic finish of prose before it is shown or written out: "…" for three dots, "—" for double
// hyphens, one space after a sentence end, a no-break space after "§" and "¶" before a number, and curly
// quotes and apostrophes. Works on characters (grapheme clusters), never on bytes.
//
// Pure functions; any thread. Each throws only std::bad_alloc (or std::runtime_error when ICU's character
// data cannot be loaded).
namespace sundrelane::Typographer {

// `text` with its prose refined and its code and web addresses untouched: a code span runs from a backtick
// to the next one (or to the end), an address from "http://" or "https://" to the next white space or
// ")". Each stretch of prose between them is refined on its own, so quote pairing starts afresh after a
// code span or address.
std::string refine(std::string_view text);

// A stretch of prose without code or addresses, refined: "..." to "…", " -- " and then "--" to "—", two or
// more spaces after ".", "!", "?" or "…" to one when more text follows, the space between "§" or "¶" and a
// digit to a no-break space, and finally curlyQuotes.
std::string refinePlain(std::string_view prose);

// `prose` with straight double quotes and apostrophes replaced by curly ones, judged by the characters
// around each quote and whether a quote of its kind is open. Measurements after a number ("5'9\"") stay
// straight.
std::string curlyQuotes(std::string_view prose);

}  // namespace sundrelane::Typographer
