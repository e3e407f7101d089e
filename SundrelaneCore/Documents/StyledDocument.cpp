/*
 * Turns a draft into a flat list of styled paragraphs. The title goes first, then each parsed
 * Markdown block is visited by one Builder, whose overload for that block type picks the spacing,
 * size and spans. Each path ends in Builder::add, which cleans the text, joins like spans and
 * appends one paragraph, so the order of calls is the order of the document. The Builder's
 * document is the only state the steps share, and it is moved out at the end.
 */
#include "Documents/StyledDocument.hpp"

#include <algorithm>
#include <variant>

#include "Library/MarkdownBlocks.hpp"
#include "Library/Typographer.hpp"
#include "Platform/Text.hpp"
#include "Records/SafeMarkdown.hpp"

namespace sundrelane {

namespace {

constexpr double kBodySize = 11.5;
constexpr double kCodeSpanScale = 0.85;
constexpr double kCodeBlockWhite = 0.15;
constexpr double kListStep = 20;
constexpr double kListMarkerWidth = 22;
constexpr double kTableWidth = 440;
constexpr double kWideTableStep = 60;
constexpr std::size_t kWideTableColumns = 8;

StyledSpan serif(std::string text, double size, bool bold = false) {
  return StyledSpan{std::move(text), FontFace::serif, size, bold, false, 0};
}

// The styled spans of one piece of inline Markdown: code spans in the monospaced face at 0.85 times the
// size and never bold or italic, other text in the serif face, bold when strong or `forceBold`, italic
// when emphasised.
std::vector<StyledSpan> inlineSpans(std::string_view markdown, double size, bool forceBold) {
  const StyledText rendered = SafeMarkdown::render(markdown);
  std::vector<StyledSpan> spans;
  for (const StyledRun& run : rendered.runs) {
    StyledSpan span;
    span.text = std::string(rendered.slice(run));
    if (run.attributes.code) {
      span.face = FontFace::mono;
      span.size = kCodeSpanScale * size;
    } else {
      span.size = size;
      span.bold = forceBold || run.attributes.strong;
      span.italic = run.attributes.emphasis;
    }
    spans.push_back(std::move(span));
  }
  return spans;
}

// A paragraph style without tab stops.
ParagraphStyle spacing(double before, double after, double indent = 0) {
  ParagraphStyle style;
  style.spaceBefore = before;
  style.spaceAfter = after;
  style.firstLineIndent = indent;
  style.indent = indent;
  return style;
}

// Each level other than 1 and 2 gets 13, so deeper or unexpected levels need no check.
double headingSize(int level) { return level == 1 ? 18 : level == 2 ? 15 : 13; }

// The left tab stops of a table of `columns` columns.
std::vector<double> tableStops(std::size_t columns) {
  std::vector<double> stops;
  // Also keeps a table without columns away from the division below.
  if (columns < 2) return stops;
  // The integer division drops the fraction: 3 columns give a step of 146 and stops at 146 and
  // 292. From 8 columns on the step stays at 60, so a table of 9 has its last stop at 480, beyond
  // kTableWidth.
  const double step = columns < kWideTableColumns ? static_cast<double>(static_cast<int>(kTableWidth) / static_cast<int>(columns))
                                                   : kWideTableStep;
  for (std::size_t i = 1; i < columns; ++i) stops.push_back(step * static_cast<double>(i));
  return stops;
}

struct Builder {
  StyledDocument document;

  // Adds a paragraph, its neighbouring spans of one style joined.
  void add(ParagraphStyle style, std::vector<StyledSpan> spans, double markSize, FontFace markFace = FontFace::serif) {
    std::vector<StyledSpan> joined;
    for (StyledSpan& span : spans) {
      // Cleaning comes before the comparison, so a span that ends up empty is skipped and cannot
      // keep two like neighbours apart.
      span.text = StyledDocument::printable(span.text);
      if (span.text.empty()) continue;
      // Taken afresh for each span, because push_back may move the elements of `joined`.
      StyledSpan* last = joined.empty() ? nullptr : &joined.back();
      if (last && last->face == span.face && last->size == span.size && last->bold == span.bold &&
          last->italic == span.italic && last->whiteLevel == span.whiteLevel)
        last->text += span.text;
      else
        joined.push_back(std::move(span));
    }
    // Appended even when no span is left; the mark's face and size then set the height of the
    // blank line.
    document.paragraphs.push_back(StyledParagraph{std::move(style), std::move(joined), markFace, markSize});
  }

  void operator()(const MarkdownBlock::Heading& heading) {
    const double size = headingSize(heading.level);
    // Strong text and plain text come out alike here, both bold. A code span stays regular and
    // shrinks with the heading: 0.85 times 18 is 15.3 at level 1.
    add(spacing(10, 6), inlineSpans(Typographer::refine(heading.text), size, true), size);
  }
  void operator()(const MarkdownBlock::Paragraph& paragraph) {
    std::string text = paragraph.text;
    // A line feed inside a span would show as a line break, so the line ends of the source become
    // spaces and the paragraph flows as one.
    std::replace(text.begin(), text.end(), '\n', ' ');
    add(spacing(0, 8), inlineSpans(Typographer::refine(text), kBodySize, false), kBodySize);
  }
  void operator()(const MarkdownBlock::List& list) {
    for (std::size_t i = 0; i < list.items.size(); ++i) {
      const auto& item = list.items[i];
      const double level = kListStep * item.level;
      // A hanging indent: at level 1 the marker stands at 20 and the text at 42, where both the
      // tab stop and the wrapped lines begin. The last item gets 11 points after it instead of 3,
      // which sets the list off from what follows.
      ParagraphStyle style = spacing(0, i + 1 == list.items.size() ? 11 : 3, level + kListMarkerWidth);
      style.firstLineIndent = level;
      style.tabStops = {level + kListMarkerWidth};
      // The tab carries the text to the stop set above. Marker and text share face, size and
      // weight when the item starts plain, so add joins them into one span.
      std::vector<StyledSpan> spans{serif((item.number ? std::to_string(*item.number) + "." : "•") + "\t", kBodySize)};
      for (StyledSpan& span : inlineSpans(Typographer::refine(item.text), kBodySize, false))
        spans.push_back(std::move(span));
      add(std::move(style), std::move(spans), kBodySize);
    }
  }
  // Line feeds are not replaced here, unlike in a paragraph; those that refining and rendering
  // leave in the text stay line breaks.
  void operator()(const MarkdownBlock::Quote& quote) {
    add(spacing(0, 8, 24),
        inlineSpans(Typographer::refine(quote.text), kBodySize, false), kBodySize);
  }
  void operator()(const MarkdownBlock::Code& code) {
    // The text skips refining and Markdown rendering, so quotes, dashes and asterisks stay as
    // typed. The whole block is one paragraph, its lines parted by line feeds inside a single
    // span.
    add(spacing(0, 8, 12), {StyledSpan{Text::decodeUTF8Lossy(code.text), FontFace::mono, 9.5, false, false, kCodeBlockWhite}},
        9.5, FontFace::mono);
  }
  void operator()(const MarkdownBlock::Table& table) {
    std::size_t columns = table.header.size();
    // The widest row counts, so a row longer than the header still finds a stop for each of its
    // cells.
    for (const auto& row : table.rows) columns = std::max(columns, row.size());
    ParagraphStyle style = spacing(2, 3);
    style.tabStops = tableStops(columns);
    // Only the rendered text of a cell is kept, so emphasis and code inside cells lose their
    // style. `style` is copied for each row and must not be moved from.
    const auto line = [&](const std::vector<std::string>& cells, bool bold) {
      std::string text;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) text += '\t';
        text += Typographer::refine(SafeMarkdown::render(cells[i]).text);
      }
      add(style, {serif(std::move(text), 10.5, bold)}, 10.5);
    };
    line(table.header, true);
    for (const auto& row : table.rows) line(row, false);
    // A gap after the table: with no spans, the 6 point mark alone sets the height.
    add(spacing(0, 6), {}, 6);
  }
  void operator()(const MarkdownBlock::Rule&) { add(spacing(0, 8), {serif("\u2E3A", kBodySize)}, kBodySize); }
};

}  // namespace

StyledDocument StyledDocument::of(const DocumentDraft& draft) {
  Builder builder;
  // The title is not read as Markdown, so an asterisk in it stays an asterisk.
  if (!draft.title.empty())
    builder.add(spacing(0, 14), {serif(Typographer::refine(Text::decodeUTF8Lossy(draft.title)), 22, true)}, 22);
  for (const MarkdownBlock& block : MarkdownBlocks::parse(draft.markdown)) std::visit(builder, block.value);
  return std::move(builder.document);
}

std::string StyledDocument::printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Text::forEachScalar(text, [&](char32_t scalar) {
    // The mask ignores the lowest bit and the plane, so U+FFFE, U+FFFF and U+1FFFF all match,
    // while U+FFFD does not and is kept.
    const bool noncharacter = (scalar >= 0xFDD0 && scalar <= 0xFDEF) || (scalar & 0xFFFE) == 0xFFFE;
    // Tested first, because the next branch would drop these as control characters and run two
    // words together. "a\r\nb" becomes "a \nb".
    if (scalar == U'\r' || scalar == U'\v' || scalar == U'\f' || scalar == 0x85)
      out += ' ';
    else if (scalar == U'\t' || scalar == U'\n' || !(scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F) || noncharacter))
      Text::appendScalar(out, scalar);
  });
  return out;
}

// Line feeds inside spans look the same as paragraph ends here, so lines cannot be counted as
// paragraphs.
std::string StyledDocument::text() const {
  std::string all;
  for (const StyledParagraph& paragraph : paragraphs) {
    for (const StyledSpan& span : paragraph.spans) all += span.text;
    all += '\n';
  }
  return all;
}

}  // namespace sundrelane
