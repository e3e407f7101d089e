#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Documents/DocumentDraft.hpp"
#include "Documents/DocumentFormat.hpp"
#include "Documents/DocumentWriteError.hpp"

// Turns a drafted document into the bytes of a file. Touches no file and shows nothing: the caller asks
// where to save and writes the bytes. Pure functions; any thread, several at once.
namespace sundrelane::DocumentWriter {

// The longest name fileName suggests before its extension, in characters.
inline constexpr std::size_t maxFileNameCharacters = 60;
// The most pages a PDF may have; a longer document is refused rather than cut.
inline constexpr int maxPdfPages = 500;

// A safe file name for `title` with `format`'s extension: every scalar other than a letter, mark or digit of
// any script, a space, "-" or "_" becomes a space; runs of spaces collapse and the ends are trimmed;
// "Document" when nothing is left; then the first 60 characters (no trim after the cut) and "." with the
// extension. Throws only std::bad_alloc.
std::string fileName(std::string_view title, DocumentFormat format);

// The file's bytes. Markdown is "# " + title, a blank line and the body exactly as stored (the body alone
// for an empty title); text and CSV are plainText and csv; Word, RTF and PDF are written from the styled
// text of the draft (StyledDocument). Text formats are UTF-8 without a byte-order mark.
// Throws DocumentWriteError: nothingToWrite (the body is blank, whatever the title), noTable (CSV of a body
// without a table), failed (the Word or PDF library failed), and for PDF tooManyPages and cannotFit.
std::string data(const DocumentDraft& draft, DocumentFormat format);

// The plain-text file: the title underlined with "=" (as many as its characters, at most 60) and a blank
// line, then each block's visible text (inline Markdown resolved by SafeMarkdown::render) separated by blank
// lines: list items indented two spaces per level with "- " or their number and ". ", quote lines with "> ",
// code blocks as written, table lines with cells joined by " | ", rules as "----". Trimmed at both ends and
// ended by one line feed. Throws only std::bad_alloc.
std::string plainText(const DocumentDraft& draft);

// The CSV file of the body's first table: the header, then its rows, each cell's visible text as a field,
// fields joined by "," and records ended by CR LF. A field holding a comma, a double quote, a line feed or a
// carriage return is quoted, its quotes doubled. A field that a spreadsheet would read as a formula (one
// starting with "=", "+", "-", "@", a tab or a carriage return, unless it is a plain number) gets a leading
// apostrophe. Throws DocumentWriteError::noTable when the body has no table.
std::string csv(const DocumentDraft& draft);

}  // namespace sundrelane::DocumentWriter
