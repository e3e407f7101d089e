#pragma once

#include <string>
#include <string_view>

namespace sundrelane::RtfText {

// The most groups open at once; deeper nesting is refused, so a hostile file cannot exhaust the stack of
// group states.
inline constexpr int maxNesting = 500;

// The visible text of an RTF document as UTF-8: paragraph and line breaks as line feeds, table cells
// separated by tabs. \uN characters (with \ucN fallbacks skipped), and bytes written as \'hh or plain
// 8-bit text decoded in the document's code page (\ansicpgN, \mac, \pc, \pca; Windows-1252 when none is
// named or ICU does not know it). Font, colour and style tables, pictures, objects, headers, footers,
// field instructions and every \* destination are skipped.
// Throws DocumentError(unreadable) for text that does not start with "{\rtf" or nests groups deeper than
// maxNesting. Pure; any thread.
std::string plainText(std::string_view rtf);

}  // namespace sundrelane::RtfText
