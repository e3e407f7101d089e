/*
 * Checks the Markdown reader in three ways: tables of small texts with the exact blocks they give,
 * random lines compared with regular expressions, and texts cut at every byte as if they were
 * still arriving. The builders at the top turn plain values into blocks, and whole block vectors
 * are compared, so an extra or missing block fails as well. The growing-text tests rest on parse
 * as the reference: parseGrowing must give the same blocks and also tell how much of the text
 * later input can no longer change.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Library/MarkdownBlocks.hpp"
#include "Platform/Regex.hpp"
#include "Platform/Text.hpp"

namespace markdown_blocks_tests {

using namespace sundrelane;

namespace {

using Block = MarkdownBlock;
using Item = MarkdownBlock::ListItem;
using Blocks = std::vector<Block>;

template <class Kind>
Block block(Kind kind) {
  Block b;
  b.value = std::move(kind);
  return b;
}
Block heading(int level, std::string text) { return block(Block::Heading{level, std::move(text)}); }
Block paragraph(std::string text) { return block(Block::Paragraph{std::move(text)}); }
Block list(std::vector<Item> items) { return block(Block::List{std::move(items)}); }
// An absent language is nullopt, which is distinct from an empty string; a fence without a word
// behind it must give the former.
Block code(std::optional<std::string> language, std::string text) {
  return block(Block::Code{std::move(language), std::move(text)});
}
Block quote(std::string text) { return block(Block::Quote{std::move(text)}); }
using Align = Block::Alignment;
Block table(std::vector<std::string> header, std::vector<std::vector<std::string>> rows, std::vector<Align> alignments) {
  return block(Block::Table{std::move(header), std::move(rows), std::move(alignments)});
}
const auto none = Align::none;
Block rule() { return block(Block::Rule{}); }
Item bullet(std::string text, int level = 0) { return {level, std::nullopt, std::move(text)}; }
Item numbered(int number, std::string text, int level = 0) { return {level, number, std::move(text)}; }

struct Case {
  const char* name;
  std::string markdown;
  Blocks expected;
};

void expectCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(MarkdownBlocks::parse(c.markdown), c.expected) << c.name << ": " << c.markdown;
  }
}

}  // namespace

TEST(MarkdownBlocks, EmptyAndBlankTextsGiveNoBlocks) {
  expectCases({
      {"empty", "", {}},
      {"blank lines", "\n\n  \n\t\n\u00A0", {}},
  });
}

TEST(MarkdownBlocks, ReadsHeadings) {
  // The closing run of hashes needs no space before it, so "# C#" gives "C". Only the last run
  // goes: "# x# #" loses " #" and keeps "x#". A line separator counts as white space at the end of
  // the line but cannot stand inside heading text, where it turns the whole line into a paragraph.
  expectCases({
      {"closing run removed", "# Title ##", {heading(1, "Title")}},
      {"six hashes", "###### Six", {heading(6, "Six")}},
      {"seven hashes are text", "####### Seven", {paragraph("####### Seven")}},
      {"hashes need white space behind", "#NoSpace", {paragraph("#NoSpace")}},
      {"indented heading", "   ## Indented", {heading(2, "Indented")}},
      {"closing run without a space", "# C#", {heading(1, "C")}},
      {"inner space kept", "#  Spaced   title  ##  ", {heading(1, "Spaced   title")}},
      {"tab after the hashes", "##\tTabbed", {heading(2, "Tabbed")}},
      {"hashes only after the space", "# ###", {heading(1, "")}},
      {"a hash inside the text stays", "# x# #", {heading(1, "x#")}},
      {"lone hash is text", "#", {paragraph("#")}},
      {"line separator inside: no heading", "# a\u2028b", {paragraph("# a\u2028b")}},
      {"line separator at the end is trailing space", "# a\u2028", {heading(1, "a")}},
      {"headings close open blocks", "text\n# H\n- a\n## I",
       {paragraph("text"), heading(1, "H"), list({bullet("a")}), heading(2, "I")}},
  });
}

TEST(MarkdownBlocks, ReadsRulesButNoUnderlinedHeadings) {
  // Dashes under text are a rule of their own and do not turn the text into a heading. A rule
  // needs one unbroken run of one character; "* * *" has white space after the first star and so
  // reads as a bullet with the text "* *".
  expectCases({
      {"text then dashes", "Text\n---", {paragraph("Text"), rule()}},
      {"stars", "***", {rule()}},
      {"underscores", "___", {rule()}},
      {"long run", "----------", {rule()}},
      {"spaced stars are a bullet", "* * *", {list({bullet("* *")})}},
      {"mixed run is text", "-*-", {paragraph("-*-")}},
      {"indented rule", "   ***   ", {rule()}},
  });
}

TEST(MarkdownBlocks, ReadsPipeTables) {
  // A table starts where a line with a pipe is followed by a divider row, and this is tried before
  // rules and list items: "---" under "a | b" is a divider, and "- a | b" becomes a header. A
  // divider cell takes two dashes or more. Rows and alignments keep the lengths they were written
  // with, so code that uses a table must not expect one alignment or one cell per header column.
  expectCases({
      {"lone dashes separate", "a | b\n---", {table({"a", "b"}, {}, {none})}},
      {"rows of any length, then text",
       "| a | b |\n|---|:--:|\n| 1 | 2 |\n| 3 |\ntext",
       {table({"a", "b"}, {{"1", "2"}, {"3"}}, {none, Align::centre}), paragraph("text")}},
      {"every alignment", "a|b|c|d\n:--|:--:|--:|---", {table({"a", "b", "c", "d"}, {}, {Align::left, Align::centre, Align::right, none})}},
      {"empty cell", "| a || b |\n|--|", {table({"a", "", "b"}, {}, {none})}},
      {"bare pipe", "|\n---", {table({""}, {}, {none})}},
      {"no outer pipes", "a|b\n--|--\nc|d", {table({"a", "b"}, {{"c", "d"}}, {none, none})}},
      {"separator needs dashes", "a|b\n|:|", {paragraph("a|b\n|:|")}},
      {"single dash is no separator", "a|b\n-", {paragraph("a|b\n-")}},
      {"column counts are not compared", "a|b|c\n---|--:", {table({"a", "b", "c"}, {}, {none, Align::right})}},
      {"table before list item", "- a | b\n---", {table({"- a", "b"}, {}, {none})}},
      {"blank line ends the table", "a|b\n--\n\nc|d", {table({"a", "b"}, {}, {none}), paragraph("c|d")}},
  });
}

TEST(MarkdownBlocks, ReadsListsWithLevelsNumbersAndContinuations) {
  // Levels are half the indentation, rounded down and capped at 4: ten spaces give 5, capped to 4,
  // and a tab is one character, giving 0. A continuation line is indented with spaces, not a tab,
  // and is joined by one space. Up to three digits make a number; digits of another script still
  // make an item, but one without a number.
  expectCases({
      {"blank line splits lists", "- one\n\n- two", {list({bullet("one")}), list({bullet("two")})}},
      {"consecutive items", "- one\n* two\n+ three", {list({bullet("one"), bullet("two"), bullet("three")})}},
      {"indented continuation", "- item\n  more", {list({bullet("item more")})}},
      {"unindented text ends the list", "- item\nmore", {list({bullet("item")}), paragraph("more")}},
      {"tab is no continuation", "- item\n\tmore", {list({bullet("item")}), paragraph("more")}},
      {"levels", "  - a\n    - b\n          - c\n\t- d",
       {list({bullet("a", 1), bullet("b", 2), bullet("c", 4), bullet("d", 0)})}},
      {"parenthesis number", "3) third", {list({numbered(3, "third")})}},
      {"dot number", "12. twelfth", {list({numbered(12, "twelfth")})}},
      {"leading zeros", "007. bond", {list({numbered(7, "bond")})}},
      {"four digits are text", "1234. x", {paragraph("1234. x")}},
      {"marker alone is text", "1.", {paragraph("1.")}},
      {"marker and space is an empty item", "1. ", {list({numbered(1, "")})}},
      {"digits of another script have no number", "\u0661\u0662. x", {list({bullet("x")})}},
      {"text kept as written", "-   spaced  text ", {list({bullet("spaced  text ")})}},
      {"paragraph before list", "para\n- item", {paragraph("para"), list({bullet("item")})}},
      {"quote between items", "- a\n> q\n- b", {list({bullet("a")}), quote("q"), list({bullet("b")})}},
      {"list after a quote", "> q\n- a", {quote("q"), list({bullet("a")})}},
  });
}

TEST(MarkdownBlocks, ReadsQuotesAndParagraphs) {
  // Consecutive quote lines join into one block with a line feed between them, and one marker is
  // taken from each, so "> > x" keeps the inner one as text. Markers are compared as whole
  // characters: a combining mark makes ">" a different character.
  expectCases({
      {"two quote lines", "> a\n> b", {quote("a\nb")}},
      {"blank line splits quotes", "> a\n\n> b", {quote("a"), quote("b")}},
      {"nested marker stays", "> > x", {quote("> x")}},
      {"empty quote line", ">", {quote("")}},
      {"marker with a combining mark is text", ">\u0301 x", {paragraph(">\u0301 x")}},
      {"paragraph lines trimmed", "  a  \n\tb", {paragraph("a\nb")}},
      {"lone carriage return stays", "a\rb", {paragraph("a\rb")}},
      {"quote then text", "> q\ntext", {quote("q"), paragraph("text")}},
  });
}

TEST(MarkdownBlocks, ReadsFencedCodeUntouched) {
  // Between fences a line keeps its indentation and counts as plain text, while the language word
  // is trimmed. Text behind a closing fence is dropped: "trailing" appears in no block. The end of
  // the text closes an open fence.
  expectCases({
      {"language and no closing fence", "```rust\nlet x = 1\n  indented\n# not a heading\n- nor an item",
       {code("rust", "let x = 1\n  indented\n# not a heading\n- nor an item")}},
      {"closing fence with text behind", "```\ncode\n```trailing\nafter",
       {code(std::nullopt, "code"), paragraph("after")}},
      {"indented fences", "  ```  py  \n\tx\n   ```", {code("py", "\tx")}},
      {"empty block", "```\n```", {code(std::nullopt, "")}},
      {"fence closes open blocks", "text\n```\nx\n```", {paragraph("text"), code(std::nullopt, "x")}},
      {"two backticks are text", "``x``", {paragraph("``x``")}},
      {"third backtick with a mark is no fence", "``\u0060\u0301x", {paragraph("``\u0060\u0301x")}},
  });
}

TEST(MarkdownBlocks, CarriageReturnLineFeedReadsAsLineFeed) {
  const std::string unix = "# T\n\n- a\n  b\n> q\n| x | y |\n|---|---|\n| 1 | 2 |\n```c\nint\n```\n";
  std::string windows;
  for (char c : unix) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(MarkdownBlocks::parse(windows), MarkdownBlocks::parse(unix));
  // Only the carriage return directly before the line feed belongs to the line ending; the first
  // one is text and must also survive the trimming of paragraph lines.
  EXPECT_EQ(MarkdownBlocks::parse("a\r\r\nb"), (Blocks{paragraph("a\r\nb")}));
}

TEST(MarkdownBlocks, HeadingWithALongRunOfSpacesIsReadInOnePass) {
  // A backtracking match of the heading pattern would take hours on this line.
  const std::string spaces(100'000, ' ');
  EXPECT_EQ(MarkdownBlocks::parse("# a" + spaces + "b"), (Blocks{heading(1, "a" + spaces + "b")}));
  // Here the line is no heading, since heading text cannot cross the line separator. A refusal is
  // the costly case for backtracking, which would try every way of sharing out both runs of spaces
  // before giving up.
  EXPECT_EQ(MarkdownBlocks::parse("# a" + spaces + "#" + spaces + "\u2028b"),
            (Blocks{paragraph("# a" + spaces + "#" + spaces + "\u2028b")}));
}

// The heading and list-item lines are those of the regular expressions below (ICU syntax, no options,
// first match anywhere in the line); random lines hold the parser to them.
TEST(MarkdownBlocks, HeadingsAndListItemsAreExactlyThoseOfTheirPatterns) {
  const Regex headingPattern(R"(^(#{1,6})\s+(.*?)\s*#*\s*$)");
  const Regex rulePattern(R"(^(?:-{3,}|\*{3,}|_{3,})$)");
  const Regex listPattern(R"(^(\s*)(?:([-*+])|(\d{1,3})[.)])\s+(.*)$)");
  // Hashes are listed three times to make headings frequent, and the various white-space
  // characters probe what \s accepts. No piece holds a line feed, a pipe or a backtick, so each
  // line stays one line and no table or fence gets in the way.
  const std::vector<std::string> pieces = {"#",  "#",  "#",      " ",      "\t",     "a",      "b",  "\r",
                                           "\v", "\f", "\u0085", "\u2028", "\u00A0", "\u3000", "x#", "-",
                                           "*",  "+",  "1",      "22",     "\u0663", ".",      ")",  ">"};
  // The generator's output for a seed is fixed by the C++ standard, and plain remainders avoid
  // library-specific distributions, so a failing line comes back on each run.
  std::mt19937 random(42);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    const int length = static_cast<int>(random() % 10);
    for (int i = 0; i < length; ++i) line += pieces[random() % pieces.size()];
    const std::string trimmed = Text::trimWhitespace(line);
    if (trimmed.empty()) continue;

    const Blocks blocks = MarkdownBlocks::parse(line);
    ASSERT_FALSE(blocks.empty()) << line;
    const Block& first = blocks.front();
    // Headings are matched on the trimmed line but items further down on the raw one, because an
    // item's indentation sets its level.
    if (const auto match = trimmed.front() == '#' ? headingPattern.firstMatch(trimmed) : std::nullopt) {
      ASSERT_EQ(blocks, (Blocks{heading(static_cast<int>(match->text(1).size()), match->text(2))})) << line;
      continue;
    }
    ASSERT_FALSE(std::holds_alternative<Block::Heading>(first.value)) << line;
    if (rulePattern.firstMatch(trimmed)) continue;

    if (const auto item = listPattern.firstMatch(line)) {
      ASSERT_TRUE(std::holds_alternative<Block::List>(first.value)) << line;
      const Item& read = std::get<Block::List>(first.value).items.front();
      EXPECT_EQ(read.text, item->text(4)) << line;
      // Five plain spaces give 5 / 2 = 2; ten give 5, capped at 4.
      EXPECT_EQ(read.level, std::min(static_cast<int>(item->range(1).length) / 2, 4)) << line;
    } else {
      ASSERT_FALSE(std::holds_alternative<Block::List>(first.value)) << line;
    }
  }
}

// Texts that grow line by line the way a streamed reply does, each with a later line that changes how an
// earlier one reads.
const std::vector<std::pair<const char*, std::string>>& growingTexts() {
  static const std::vector<std::pair<const char*, std::string>> texts = {
      {"a table's divider row turns the line before it into a header",
       "Intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\nafter\n\nend\n"},
      {"a list goes on through indented lines and numbers", "- one\n- two\n  more of two\n3. three\n\nPara\n"},
      {"a fence makes blank lines and headings code", "Text\n\n```py\nx = 1\n\n# not a heading\n```\n\n## After\n"},
      {"a fence that never closes", "```\ncode\n\nmore\n"},
      {"a rule line under a pipe line is a divider", "a | b\n---\nc\n\n---\nlast"},
      {"a heading, then a table right under it", "# H\n| x | y |\n|--|--|\n| 1 | 2 |\n\nz"},
      {"quotes, apart and together", "> one\n> two\n\n> three\n"},
      {"carriage returns", "A\r\n\r\nB\r\n\r\n- c\r\n"},
      {"letters of several bytes", "## Été\n\nCafé – naïve\n\n- über\n"},
      {"blank lines of white space", "para\n   \n  - item\n\t\nx\n"},
  };
  return texts;
}

TEST(MarkdownBlocks, WhatAGrowingTextSettlesStaysWhateverFollows) {
  for (const auto& [name, text] : growingTexts()) {
    // Cuts fall at each byte, including inside a two-byte letter and between a carriage return and
    // its line feed, as a streamed text may be cut.
    for (std::size_t length = 0; length <= text.size(); ++length) {
      const std::string_view prefix = std::string_view(text).substr(0, length);
      const MarkdownBlocks::Growing grown = MarkdownBlocks::parseGrowing(prefix);
      ASSERT_EQ(grown.blocks, MarkdownBlocks::parse(prefix)) << name << " at " << length;
      // Checked before use: a larger count would run the iterator below past the end, and a larger
      // byte position would make the subtraction wrap.
      ASSERT_LE(grown.settledBlocks, grown.blocks.size());
      ASSERT_LE(grown.settledBytes, length);
      const Blocks settled(grown.blocks.begin(), grown.blocks.begin() + static_cast<std::ptrdiff_t>(grown.settledBlocks));
      // Every longer text keeps the settled blocks, and the rest read alone gives the rest.
      for (std::size_t longer = length; longer <= text.size(); ++longer) {
        // Settled blocks from the short text plus the rest parsed alone must equal a parse of the
        // whole. A caller can thus keep the settled blocks and read only from settledBytes on.
        Blocks expected = settled;
        for (Block& block : MarkdownBlocks::parse(std::string_view(text).substr(grown.settledBytes, longer - grown.settledBytes)))
          expected.push_back(std::move(block));
        ASSERT_EQ(MarkdownBlocks::parse(std::string_view(text).substr(0, longer)), expected)
            << name << ": settled at " << length << ", grown to " << longer;
      }
    }
  }
}

TEST(MarkdownBlocks, AGrowingTextSettlesAfterWholeLinesThatCloseEveryBlock) {
  struct Case {
    const char* name;
    std::string markdown;
    std::size_t settledBlocks;
    std::string settledText;
  };
  // A cut needs a finished line after which no block is open. In the row "the last cut counts" it
  // falls at byte 8, behind two blocks, while "c" may still grow. A paragraph or fence in progress
  // settles nothing, and neither does the text with carriage returns, which is allowed: settling
  // less only means reading more again.
  const std::vector<Case> cases = {
      {"nothing whole yet", "## Head", 0, ""},
      {"a heading line", "## Head\npara", 1, "## Head\n"},
      {"a blank line", "one\n\ntwo", 1, "one\n\n"},
      {"an open paragraph", "one\ntwo\n", 0, ""},
      {"a rule", "***\nx", 1, "***\n"},
      {"a closed fence", "```\nx\n```\ny", 1, "```\nx\n```\n"},
      {"a closing fence not yet whole", "```\nx\n```", 0, ""},
      {"blank lines inside code", "```\nx\n\ny\n", 0, ""},
      {"the last cut counts", "# A\n\nb\n\nc", 2, "# A\n\nb\n\n"},
      {"carriage returns", "a\r\n\r\nb", 0, ""},
  };
  for (const Case& c : cases) {
    const MarkdownBlocks::Growing grown = MarkdownBlocks::parseGrowing(c.markdown);
    EXPECT_EQ(grown.settledBlocks, c.settledBlocks) << c.name;
    EXPECT_EQ(c.markdown.substr(0, grown.settledBytes), c.settledText) << c.name;
  }
}

}  // namespace markdown_blocks_tests
