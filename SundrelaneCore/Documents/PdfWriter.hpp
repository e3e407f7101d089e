#pragma once

#include <string>
#include <string_view>

#include "Documents/StyledDocument.hpp"

// PDF files from styled text, laid out by Pango and drawn by cairo.
namespace sundrelane::PdfWriter {

// The bytes of a PDF of `document` on US letter pages (612 × 792 points) whose text area is inset by 72
// points on every side. Paragraphs are broken into lines in the document's fonts (Noto Serif and JetBrains
// Mono through fontconfig, with the Noto faces of other scripts and emoji, then the generic serif and
// monospace families, as fallbacks) and placed line by line; a line that does not fit below the last starts
// the next page. Each page has its number centred 40 points above the bottom edge in 9-point serif, dark
// grey. The document information holds `title` (StyledDocument::printable) and the creator "Orvik". The
// time taken grows in step with the text, however long a stretch without a break (an address) it holds.
// Throws DocumentWriteError: tooManyPages when the text needs more than DocumentWriter::maxPdfPages pages,
// cannotFit when one line is taller than the text area, noFont for the first character that no installed
// font can show, failed("couldn't start the PDF") when the PDF surface cannot be made, and failed with
// cairo's description when drawing fails; DocumentLibraryError when the writer cannot be loaded. Nothing is
// cut silently.
// REQUIRES: the spans' text is printable (StyledDocument::of makes it so).
// Any thread (each thread lays out with its own font map).
std::string write(const StyledDocument& document, std::string_view title);

}  // namespace sundrelane::PdfWriter
