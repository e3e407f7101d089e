#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Documents/DocumentDraft.hpp"

namespace sundrelane {

// The typeface of a stretch: the serif body face or the monospaced face of code.
enum class FontFace { serif, mono };

// A stretch of text in one font and colour. Its text may hold tabs (to the paragraph's next tab stop) and
// line feeds (a line break inside the paragraph); it is well-formed UTF-8 and printable (StyledDocument::printable).
struct StyledSpan {
  std::string text;
  FontFace face = FontFace::serif;
  double size = 11.5;  // points
  bool bold = false;
  bool italic = false;
  double whiteLevel = 0;  // 0 is black; grey up to 1, white

  bool operator==(const StyledSpan&) const = default;
};

// How a paragraph is set. Lengths in points; indents from the left edge of the text area.
struct ParagraphStyle {
  double spaceBefore = 0;
  double spaceAfter = 0;
  double firstLineIndent = 0;
  double indent = 0;                // lines after the first
  std::vector<double> tabStops;     // left-aligned, ascending
  double lineHeightMultiple = 1.3;  // of the font's natural line height

  bool operator==(const ParagraphStyle&) const = default;
};

struct StyledParagraph {
  ParagraphStyle style;
  std::vector<StyledSpan> spans;  // may be empty: a blank line of the mark's height
  FontFace markFace = FontFace::serif;
  double markSize = 11.5;  // the size of the paragraph's end, which sets the height of an empty one

  bool operator==(const StyledParagraph&) const = default;
};

// The styled text of a drafted document, from which its Word, RTF and PDF files are written: a list of
// paragraphs with their spacing, indents and tab stops, in the document's serif and monospaced faces. A
// plain value; its parts may be read from any thread.
struct StyledDocument {
  std::vector<StyledParagraph> paragraphs;

  // The draft as styled text: the title (22 pt bold, when not empty), then each Markdown block: headings
  // 18, 15 or 13 pt bold; paragraphs, list items and quotes 11.5 pt with emphasis as italic, strong as bold
  // and code spans in the monospaced face at 0.85 times the size; code blocks 9.5 pt monospaced and dark
  // grey, as written; tables as tab-separated lines with a bold header; rules as a two-em dash. Prose is
  // refined by Typographer::refine; links show as SafeMarkdown::render shows them. Every span's text is
  // printable. Throws only std::bad_alloc.
  static StyledDocument of(const DocumentDraft& draft);

  // `text` as the Word, RTF and PDF files carry it, so that the three show the same characters: the
  // controls that part words (carriage return, vertical tab, form feed, next line) become a space, as a
  // carriage return that ends no line is no line break in Markdown either; every other control character
  // but tab and line feed, and every noncharacter (U+FDD0 to U+FDEF, and the last two scalars of each
  // plane), is dropped. Ill-formed UTF-8 reads as U+FFFD. Throws only std::bad_alloc.
  static std::string printable(std::string_view text);

  // The characters of the document, paragraphs ended by line feeds: for tests and text search.
  std::string text() const;

  bool operator==(const StyledDocument&) const = default;
};

}  // namespace sundrelane
