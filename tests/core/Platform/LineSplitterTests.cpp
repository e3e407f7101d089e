/*
 * Checks how LineSplitter cuts a stream of UTF-8 text into lines. One table of inputs and expected
 * lines drives two tests: the first feeds each text whole, the second cuts it at every byte offset
 * and then into single bytes, and both expect the same lines. A last test keeps one splitter and
 * looks at its lines and pending bytes between calls. Lines arrive through a callback during
 * feed(), and finish() gives out what is still held, so a run has to end with finish().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/LineSplitter.hpp"

namespace line_splitter_tests {

using sundrelane::LineSplitter;

namespace {

// Copies each delivered view into a string at once, so the result does not depend on how long the
// viewed bytes stay valid.
std::vector<std::string> splitInPieces(const std::vector<std::string>& pieces) {
  std::vector<std::string> lines;
  const auto collect = [&](std::string_view line) { lines.emplace_back(line); };
  LineSplitter splitter;
  for (const std::string& piece : pieces) splitter.feed(piece, collect);
  splitter.finish(collect);
  return lines;
}

std::vector<std::string> split(const std::string& text) { return splitInPieces({text}); }

struct Case {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
};

const std::vector<Case>& cases() {
  // A hex escape takes in every hex digit after it, so "\xFF" "b" is written as two literals;
  // joined, the b would belong to the escape.
  static const std::vector<Case> table = {
      {"line feed", "a\nb\n", {"a", "b"}},
      {"vertical tab", "a\vb", {"a", "b"}},
      {"form feed", "a\fb", {"a", "b"}},
      {"carriage return", "a\rb", {"a", "b"}},
      {"carriage return and line feed count once", "a\r\nb\r\n", {"a", "b"}},
      {"next line U+0085", "a\u0085b", {"a", "b"}},
      {"line separator U+2028", "a\u2028b", {"a", "b"}},
      {"paragraph separator U+2029", "a\u2029b", {"a", "b"}},
      {"empty lines are not delivered", "\n\na\n\n\r\n\nb\n\n", {"a", "b"}},
      {"last line without an end is delivered", "a\nlast", {"a", "last"}},
      {"nothing at all", "", {}},
      {"only line ends", "\r\n\n\u2028", {}},
      {"other three-byte E2 characters stay inside the line", "a\u2026b\u2030c", {"a\u2026b\u2030c"}},
      {"other C2 characters stay inside the line", "\u00A9 \u0086x", {"\u00A9 \u0086x"}},
      {"ill-formed UTF-8 reads as U+FFFD", "a\xFF" "b\n\xE2\x80", {"a\uFFFDb", "\uFFFD"}},
      {"a lone lead byte before a line end", "x\xC2\ny", {"x\uFFFD", "y"}},
      {"spaces are kept", "  a b  \n", {"  a b  "}},
  };
  return table;
}

}  // namespace

TEST(LineSplitter, SplitsAtEveryLineEndAndSkipsEmptyLines) {
  for (const Case& c : cases()) EXPECT_EQ(split(c.input), c.lines) << c.name;
}

TEST(LineSplitter, GivesTheSameLinesWhereverThePiecesAreCut) {
  for (const Case& c : cases()) {
    // Cuts at 0 and at size() leave one piece empty, so feeding nothing is covered too.
    for (std::size_t cut = 0; cut <= c.input.size(); ++cut)
      EXPECT_EQ(splitInPieces({c.input.substr(0, cut), c.input.substr(cut)}), c.lines) << c.name << " cut at " << cut;
    std::vector<std::string> bytes;
    for (char byte : c.input) bytes.emplace_back(1, byte);
    EXPECT_EQ(splitInPieces(bytes), c.lines) << c.name << " byte by byte";
  }
}

TEST(LineSplitter, HoldsBackOnlyTheUnfinishedLine) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  const auto collect = [&](std::string_view line) { lines.emplace_back(line); };
  splitter.feed("one\ntw", collect);
  EXPECT_EQ(lines, std::vector<std::string>{"one"});
  // "one" has gone out with its line feed; the two bytes of "tw" wait for more.
  EXPECT_EQ(splitter.pendingSize(), 2u);
  splitter.feed("o\xE2\x80", collect);  // a line separator cut after two of its bytes
  EXPECT_EQ(lines, std::vector<std::string>{"one"});
  // A8 completes E2 80 A8, which is U+2028: "two" is now a whole line and "three" becomes the
  // pending one.
  splitter.feed("\xA8three", collect);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  splitter.finish(collect);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(splitter.pendingSize(), 0u);

  // A finished splitter starts afresh.
  splitter.feed("again", collect);
  splitter.finish(collect);
  EXPECT_EQ(lines.back(), "again");
}

}  // namespace line_splitter_tests
