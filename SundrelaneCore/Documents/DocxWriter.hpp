#pragma once

#include <string>

#include "Documents/StyledDocument.hpp"

// Word (.docx, Office Open XML) files from styled text.
namespace sundrelane::DocxWriter {

// The bytes of a .docx package holding `document`: one paragraph per styled paragraph with its spacing,
// indents, tab stops and line height, one run per span with its font, size, weight, slant and colour. Text
// is escaped and characters that XML 1.0 forbids are dropped. The same document always gives the same
// bytes. Throws DocumentWriteError::failed when the zip library fails. Any thread.
std::string write(const StyledDocument& document);

// `text` made safe as XML character data or an attribute value: "&", "<", ">" and '"' escaped, and every
// scalar XML 1.0 forbids (controls other than tab, line feed and carriage return, U+FFFE, U+FFFF) dropped.
// REQUIRES: `text` is well-formed UTF-8. Throws only std::bad_alloc.
std::string xmlEscaped(std::string_view text);

}  // namespace sundrelane::DocxWriter
