/*
 * Checks LineDiff on three levels: small hand-written cases, random texts and very large texts.
 * The hand-written cases fix the exact edit script, including which side comes first on a tie. The
 * random ones compare the result with a slow table-based diff kept here, then rebuild both texts
 * from the script. The large ones sit on and just above the line-pair cut-off, past which the
 * script becomes all removals followed by all additions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Library/LineDiff.hpp"

namespace line_diff_tests {

using namespace sundrelane;

namespace {

using Kind = DiffLine::Kind;

DiffLine same(std::string text) { return {Kind::same, std::move(text)}; }
DiffLine added(std::string text) { return {Kind::added, std::move(text)}; }
DiffLine removed(std::string text) { return {Kind::removed, std::move(text)}; }

// The default of -1 matches no index, so nothing is changed. Without a final line feed the text
// splits into exactly `count` lines, which the cut-off tests rely on.
std::string numberedLines(int count, int changedLine = -1) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i != 0) text += '\n';
    text += i == changedLine ? "changed" : "line " + std::to_string(i);
  }
  return text;
}

// The comparison written out plainly, table and walk as described for the page history, to hold the
// optimised one to the same result on random texts.
std::vector<DiffLine> referenceDiff(const std::string& oldText, const std::string& newText) {
  const auto a = LineDiff::splitLines(oldText);
  const auto b = LineDiff::splitLines(newText);
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<DiffLine> out;
  // Equality still goes to the table; this must agree with LineDiff at the boundary.
  if (n * m > LineDiff::maxComparedLinePairs) {
    for (auto line : a) out.push_back(removed(std::string(line)));
    for (auto line : b) out.push_back(added(std::string(line)));
    return out;
  }
  // table[i][j] is the length of the longest common subsequence of a from i on and b from j on.
  // The extra row and column stay 0 for an exhausted side, and filling runs backwards because each
  // cell needs its lower and right neighbours.
  std::vector<std::vector<int>> table(n + 1, std::vector<int>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      table[i][j] = a[i] == b[j] ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n && j < m) {
    if (a[i] == b[j]) {
      out.push_back(same(std::string(a[i++])));
      ++j;
    } else if (table[i + 1][j] >= table[i][j + 1]) {
      // A tie removes first. For "x\ny" against "y\nx", table[1][0] and table[0][1] are both 1, so
      // x is removed, y kept and x added.
      out.push_back(removed(std::string(a[i++])));
    } else {
      out.push_back(added(std::string(b[j++])));
    }
  }
  // At most one of these loops runs, since the walk ends when either side is used up.
  for (; i < n; ++i) out.push_back(removed(std::string(a[i])));
  for (; j < m; ++j) out.push_back(added(std::string(b[j])));
  return out;
}

// The lines an edit script claims for one side.
std::string sideOf(const std::vector<DiffLine>& diff, Kind other) {
  // Passing Kind::removed leaves kept and added lines, which is the new text; Kind::added gives
  // the old one.
  std::vector<std::string> lines;
  for (const auto& line : diff)
    if (line.kind != other) lines.push_back(line.text);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\n") + lines[i];
  return text;
}

}  // namespace

// A text with k line feeds has k + 1 lines, except that the empty text has none.
TEST(LineDiff, SplitsAtEveryLineFeedAndJoinsBackExactly) {
  const struct {
    std::string text;
    std::vector<std::string_view> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a", ""}},
      {"\n", {"", ""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\nb", {"a\r", "b"}},  // a carriage return is part of its line
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineDiff::splitLines(c.text), c.lines) << c.text;
    EXPECT_EQ(LineDiff::joinLines(LineDiff::splitLines(c.text)), c.text) << c.text;
  }
}

TEST(LineDiff, ListsKeptRemovedAndAddedLinesInReadingOrder) {
  const struct {
    const char* name;
    std::string oldText;
    std::string newText;
    std::vector<DiffLine> expected;
  } cases[] = {
      {"both empty", "", "", {}},
      {"empty old text", "", "a\nb", {added("a"), added("b")}},
      {"empty new text", "a\nb", "", {removed("a"), removed("b")}},
      {"equal texts", "a\nb", "a\nb", {same("a"), same("b")}},
      {"replaced line: removal first", "a\nb\nc", "a\nB\nc", {same("a"), removed("b"), added("B"), same("c")}},
      {"swapped lines", "x\ny", "y\nx", {removed("x"), same("y"), added("x")}},
      {"final line feed added", "a\nb", "a\nb\n", {same("a"), same("b"), added("")}},
      {"final line feed removed", "a\n", "a", {same("a"), removed("")}},
      {"repeated line", "x", "x\nx", {same("x"), added("x")}},
      {"nothing in common", "a\nb", "c\nd", {removed("a"), removed("b"), added("c"), added("d")}},
      {"lines compare byte for byte", "caf\u00E9", "cafe\u0301", {removed("caf\u00E9"), added("cafe\u0301")}},
      {"insert in the middle", "a\nc", "a\nb\nc", {same("a"), added("b"), same("c")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineDiff::diff(c.oldText, c.newText), c.expected) << c.name;
  }
}

TEST(LineDiff, MatchesThePlainAlgorithmOnRandomTexts) {
  // A fixed seed repeats the same texts on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  // So few words make repeated lines and ties frequent, where two diffs would most easily
  // disagree.
  const char* const words[] = {"a", "b", "c", "", "d"};
  const auto randomText = [&] {
    std::string text;
    const int lines = static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) text += std::string(i == 0 ? "" : "\n") + words[random() % 5];
    return text;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string oldText = randomText();
    const std::string newText = randomText();
    const auto diff = LineDiff::diff(oldText, newText);
    ASSERT_EQ(diff, referenceDiff(oldText, newText)) << oldText << " -> " << newText;
    ASSERT_EQ(sideOf(diff, Kind::removed), newText);
    ASSERT_EQ(sideOf(diff, Kind::added), oldText);
  }
}

// 2000 × 2000 is exactly 4,000,000. One differing line gives 1999 kept, one removed and one added,
// 2001 in all.
TEST(LineDiff, StillComparesAtExactlyFourMillionLinePairs) {
  const std::string oldText = numberedLines(2000);
  const std::string newText = numberedLines(2000, 1000);
  const auto diff = LineDiff::diff(oldText, newText);
  ASSERT_EQ(diff.size(), 2001u);
  EXPECT_EQ(diff[1000], removed("line 1000"));
  EXPECT_EQ(diff[1001], added("changed"));
  EXPECT_EQ(std::count_if(diff.begin(), diff.end(), [](const DiffLine& l) { return l.kind == Kind::same; }), 1999);
}

TEST(LineDiff, AboveFourMillionLinePairsRemovesAllThenAddsAll) {
  const std::string oldText = numberedLines(2000);
  const std::string newText = oldText + "\nextra";  // 2,000 × 2,001 lines, almost equal
  const auto diff = LineDiff::diff(oldText, newText);
  // 2000 removals plus 2001 additions; a real comparison would give 2001 entries instead.
  ASSERT_EQ(diff.size(), 4001u);
  for (std::size_t i = 0; i < 2000; ++i) ASSERT_EQ(diff[i], removed("line " + std::to_string(i)));
  for (std::size_t i = 0; i < 2000; ++i) ASSERT_EQ(diff[2000 + i], added("line " + std::to_string(i)));
  EXPECT_EQ(diff.back(), added("extra"));
}

TEST(LineDiff, ComparesOneLineAgainstFourMillionLines) {
  // The widest table the cut-off allows: 1 × 4,000,000 line pairs.
  std::string newText;
  // Four million letters and 3,999,999 line feeds fit without reallocation.
  newText.reserve(8'000'000);
  for (int i = 0; i < 4'000'000; ++i) newText += i == 0 ? "x" : "\nx";

  const auto kept = LineDiff::diff("x", newText);
  ASSERT_EQ(kept.size(), 4'000'000u);
  EXPECT_EQ(kept.front(), same("x"));
  EXPECT_EQ(kept.back(), added("x"));

  // With no common line all counts are 0, so the tie rule puts the removal ahead of the four
  // million additions.
  const auto replaced = LineDiff::diff("y", newText);
  ASSERT_EQ(replaced.size(), 4'000'001u);
  EXPECT_EQ(replaced.front(), removed("y"));
  EXPECT_EQ(replaced[1], added("x"));
}

}  // namespace line_diff_tests
