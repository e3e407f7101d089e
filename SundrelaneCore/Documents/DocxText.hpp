#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sundrelane::DocxText {

// Most bytes one part of the package may unpack to; a larger part is refused while it is unpacked,
// whatever its header claims.
inline constexpr std::size_t maxPartBytes = 64 * 1024 * 1024;

// Most memory the XML of one part may take to read: the part, its parsed tree and the text made of it,
// counted from its elements, attributes and text before it is parsed. A part under maxPartBytes can still
// hold millions of tiny elements; it is refused rather than read, so that every read stays well under
// 200 MB, whatever the file holds.
inline constexpr std::size_t maxPartMemory = 160 * 1024 * 1024;

// The body text of a Word document (.docx) as UTF-8: paragraphs end with a line feed, table cells are
// separated by tabs and rows end with a line feed; tabs, breaks and non-breaking hyphens of the text are
// kept, deleted revisions dropped. The main part is found through the package's relationships.
// Throws DocumentError(unreadable) for a file that is not a zip package with a main document part,
// a part that unpacks past maxPartBytes or would take more than maxPartMemory to read, or XML that is
// malformed or declares a document type (no DTD or entity of a file is ever processed). Pure; any thread.
std::string plainText(std::string_view bytes);

}  // namespace sundrelane::DocxText
