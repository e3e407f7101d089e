#pragma once

#include <string>

#include "Documents/StyledDocument.hpp"

// Rich Text (.rtf) files from styled text.
namespace sundrelane::RtfWriter {

// The RTF of `document`: a font table of the serif and monospaced faces, a colour table, then one paragraph
// per styled paragraph with its spacing, indents, tab stops and line height, and each span's font, size,
// weight, slant and colour. The file is ASCII: "\", "{" and "}" are escaped, other scalars outside ASCII
// are written as "\uN?" (UTF-16 units, signed), controls other than tab and line feed are dropped. Pure;
// any thread; throws only std::bad_alloc.
std::string write(const StyledDocument& document);

}  // namespace sundrelane::RtfWriter
