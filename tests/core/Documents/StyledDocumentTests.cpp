/*
 * Pins how a draft becomes styled paragraphs: fonts, sizes, indents, tab stops and spacing.
 * StyledDocument::of turns title and Markdown body into StyledParagraphs, each with a
 * ParagraphStyle, its StyledSpans and the face and size of its paragraph mark. The span and style
 * helpers build the expected values, and most tests pass both sides through describe and compare
 * the resulting strings. A change to a size or distance therefore shows up as readable text in the
 * failure.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Documents/StyledDocument.hpp"

namespace styled_document_tests {

using namespace sundrelane;

namespace {

// Takes the size before the face, unlike StyledSpan itself, so that ordinary body text needs only
// two arguments; the rest default to upright black serif.
StyledSpan span(std::string text, double size, bool bold = false, bool italic = false,
                FontFace face = FontFace::serif, double white = 0) {
  return StyledSpan{std::move(text), face, size, bold, italic, white};
}

// Leaves the line height at the default of ParagraphStyle, so the comparisons also expect that
// default in the paragraphs produced.
ParagraphStyle style(double before, double after, double first = 0, double indent = 0, std::vector<double> tabs = {}) {
  ParagraphStyle s;
  s.spaceBefore = before;
  s.spaceAfter = after;
  s.firstLineIndent = first;
  s.indent = indent;
  s.tabStops = std::move(tabs);
  return s;
}

std::vector<StyledParagraph> paragraphsOf(std::string title, std::string body) {
  return StyledDocument::of({std::move(title), std::move(body)}).paragraphs;
}

// A paragraph in words, so that a failure shows what differs.
std::string describe(const StyledParagraph& paragraph) {
  const ParagraphStyle& s = paragraph.style;
  // Numbers are printed with the stream's usual six significant digits, so tiny rounding
  // differences in products such as 0.85 * 11.5 do not fail a test.
  std::ostringstream out;
  out << "before " << s.spaceBefore << " after " << s.spaceAfter << " first " << s.firstLineIndent << " indent "
      << s.indent << " line " << s.lineHeightMultiple << " tabs";
  for (const double stop : s.tabStops) out << " " << stop;
  out << " mark " << (paragraph.markFace == FontFace::mono ? "mono " : "serif ") << paragraph.markSize;
  for (const StyledSpan& span : paragraph.spans)
    out << "\n  [" << span.text << "] " << (span.face == FontFace::mono ? "mono " : "serif ") << span.size
        << (span.bold ? " bold" : "") << (span.italic ? " italic" : "") << " white " << span.whiteLevel;
  return out.str();
}

std::vector<std::string> describe(const std::vector<StyledParagraph>& paragraphs) {
  std::vector<std::string> described;
  for (const StyledParagraph& paragraph : paragraphs) described.push_back(describe(paragraph));
  return described;
}

std::vector<std::string> describe(const std::vector<StyledSpan>& spans) {
  // Wraps the spans in a paragraph with default style and a mark size of 0, the same on both
  // sides, so only the spans can differ.
  return describe(std::vector<StyledParagraph>{StyledParagraph{{}, spans, FontFace::serif, 0}});
}

}  // namespace

TEST(StyledDocument, StartsWithTheTitleOnlyWhenThereIsOne) {
  const auto titled = paragraphsOf("Plan \"B\"", "Text.");
  ASSERT_EQ(titled.size(), 2u);
  // The title gets curly quotes like the body's prose, and its paragraph mark has the title's size
  // of 22.
  EXPECT_EQ(describe(titled[0]), describe(StyledParagraph{style(0, 14), {span("Plan “B”", 22, true)}, FontFace::serif, 22}));
  const auto untitled = paragraphsOf("", "Text.");
  ASSERT_EQ(untitled.size(), 1u);
  EXPECT_EQ(describe(untitled[0]), describe(StyledParagraph{style(0, 8), {span("Text.", 11.5)}, FontFace::serif, 11.5}));
}

TEST(StyledDocument, SetsHeadingsBoldWithCodeSpansInTheMonospacedFace) {
  struct Case {
    const char* markdown;
    double size;
  };
  // Level 4 gets size 13, so headings deeper than level 2 are still set larger than the 11.5 of
  // the body.
  for (const Case& c : {Case{"# The **key** and `x`", 18}, Case{"## The **key** and `x`", 15},
                        Case{"#### The **key** and `x`", 13}}) {
    const auto paragraphs = paragraphsOf("", c.markdown);
    ASSERT_EQ(paragraphs.size(), 1u) << c.markdown;
    EXPECT_EQ(paragraphs[0].style, style(10, 6));
    EXPECT_EQ(paragraphs[0].markSize, c.size);
    // Code in a heading is 0.85 of the heading's size, 15.3 for 18, and is not bold although the
    // words around it are.
    const std::vector<StyledSpan> expected{span("The key and ", c.size, true),
                                           span("x", 0.85 * c.size, false, false, FontFace::mono)};
    EXPECT_EQ(describe(paragraphs[0].spans), describe(expected)) << c.markdown;
  }
}

TEST(StyledDocument, SetsInlineStylesAndPolishesProseButNotCode) {
  const auto paragraphs = paragraphsOf("", "Say \"hi\"... to *her* and **him** -- `a \"b\"...`\nover lines\nthree\n\n```\n\"raw\"...\n```");
  ASSERT_EQ(paragraphs.size(), 2u);
  // In prose, quotes curl, three dots become one ellipsis, and " -- " becomes a dash that takes
  // the spaces on both sides with it. Line breaks inside the paragraph turn into spaces. The code
  // span keeps its straight quotes and dots and is 9.775 in size, while the code block has a fixed
  // 9.5 and a dark grey of 0.15.
  const std::vector<StyledSpan> expected{
      span("Say “hi”… to ", 11.5), span("her", 11.5, false, true), span(" and ", 11.5), span("him", 11.5, true),
      span("—", 11.5), span("a \"b\"...", 0.85 * 11.5, false, false, FontFace::mono), span(" over lines three", 11.5)};
  EXPECT_EQ(describe(paragraphs[0].spans), describe(expected));
  EXPECT_EQ(describe(paragraphs[1]), describe(StyledParagraph{style(0, 8, 12, 12), {span("\"raw\"...", 9.5, false, false, FontFace::mono, 0.15)},
                                            FontFace::mono, 9.5}));
}

TEST(StyledDocument, HangsListItemsFromTheirMarkers) {
  const auto paragraphs = paragraphsOf("", "- one\n- two\n    - deep\n\n4. four\n5. five");
  // The marker starts at 40 per level and the text 22 further on, where the tab stop sits too:
  // level two gives 40 and 62. That makes wrapped lines align with the item's words. The last item
  // of a list has 11 after it instead of 3; "two" is not the last, because its nested item
  // follows.
  const std::vector<StyledParagraph> expected{
      {style(0, 3, 0, 22, {22}), {span("•\tone", 11.5)}, FontFace::serif, 11.5},
      {style(0, 3, 0, 22, {22}), {span("•\ttwo", 11.5)}, FontFace::serif, 11.5},
      {style(0, 11, 40, 62, {62}), {span("•\tdeep", 11.5)}, FontFace::serif, 11.5},
      {style(0, 3, 0, 22, {22}), {span("4.\tfour", 11.5)}, FontFace::serif, 11.5},
      {style(0, 11, 0, 22, {22}), {span("5.\tfive", 11.5)}, FontFace::serif, 11.5},
  };
  EXPECT_EQ(describe(paragraphs), describe(expected));
}

TEST(StyledDocument, SetsTablesOnTabStopsWithABoldHeader) {
  struct Case {
    std::string markdown;
    std::vector<double> stops;
    std::string header;
  };
  // Builds a header and separator of ten columns, to reach the narrowest spacing.
  std::string wide = "|";
  std::string separator = "|";
  for (int i = 0; i < 10; ++i) {
    wide += " c |";
    separator += "---|";
  }
  // There is one stop fewer than columns, and the widest row sets the number: a header of two over
  // a row of three gets the stops of three. Columns narrow as they grow in number, from 146 for
  // three to 62 for seven, but ten still get 60 each, so such a table runs on to 540 and beyond.
  const Case cases[] = {
      {"| A | B | C |\n|---|---|---|\n| 1 | 2 | 3 |", {146, 292}, "A\tB\tC"},
      {"| A | B |\n|---|---|\n| 1 | 2 | 3 |", {146, 292}, "A\tB"},
      {"| Only |\n|---|\n| 1 |", {}, "Only"},
      {"| A | B | C | D | E | F | G |\n|---|---|---|---|---|---|---|", {62, 124, 186, 248, 310, 372}, "A\tB\tC\tD\tE\tF\tG"},
      {wide + "\n" + separator, {60, 120, 180, 240, 300, 360, 420, 480, 540}, "c\tc\tc\tc\tc\tc\tc\tc\tc\tc"},
  };
  for (const Case& c : cases) {
    const auto paragraphs = paragraphsOf("", c.markdown);
    ASSERT_GE(paragraphs.size(), 2u) << c.markdown;
    EXPECT_EQ(describe(paragraphs.front()), describe(StyledParagraph{style(2, 3, 0, 0, c.stops), {span(c.header, 10.5, true)},
                                                   FontFace::serif, 10.5}))
        << c.markdown;
    // An empty paragraph of size 6 closes the table and sets it apart from what follows, so even a
    // table with only a header gives two paragraphs.
    EXPECT_EQ(describe(paragraphs.back()), describe(StyledParagraph{style(0, 6), {}, FontFace::serif, 6})) << c.markdown;
  }
  const auto rows = paragraphsOf("", "| A | B |\n|---|---|\n| *x* \"q\" | [l](https://e.org/) |");
  ASSERT_EQ(rows.size(), 3u);
  // A row becomes a single span with tabs between the cells, so the italics of "x" are lost while
  // the curly quotes and the link's address remain.
  EXPECT_EQ(describe(rows[1].spans), describe(std::vector<StyledSpan>{span("x “q”\tl (https://e.org/)", 10.5)}));
}

TEST(StyledDocument, SetsQuotesAndRulesInTheBodyFace) {
  const auto paragraphs = paragraphsOf("", "> first\n> second\n\n---");
  const std::vector<StyledParagraph> expected{
      {style(0, 8, 24, 24), {span("first\nsecond", 11.5)}, FontFace::serif, 11.5},
      {style(0, 8), {span("\u2E3A", 11.5)}, FontFace::serif, 11.5},
  };
  EXPECT_EQ(describe(paragraphs), describe(expected));
  // The plain text ends each paragraph, the last included, with a line feed, and the break inside
  // the quote looks the same as one between paragraphs.
  EXPECT_EQ(StyledDocument::of({"T", "> first\n> second\n\n---"}).text(), "T\nfirst\nsecond\n\u2E3A\n");
}

}  // namespace styled_document_tests
