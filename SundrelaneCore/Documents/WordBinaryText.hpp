#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sundrelane::WordBinaryText {

// Most characters taken from the main text of one document; a larger claim is cut here.
inline constexpr std::size_t maxCharacters = 16'000'000;

// The main text of a Word 97–2003 document (.doc) as UTF-8, read from its piece table: paragraph ends,
// line and page breaks as line feeds, table cells as tabs, field instructions dropped and field results
// kept, pictures and note marks dropped. Headers, footers, notes and comments are not part of it.
// Throws DocumentError(unreadable) for a file that is not a compound file with a Word 97 or later
// document, an encrypted one, or one whose structures point outside the file. Pure; any thread.
std::string plainText(std::string_view bytes);

}  // namespace sundrelane::WordBinaryText
