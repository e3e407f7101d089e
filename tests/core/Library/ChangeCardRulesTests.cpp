/*
 * Pins down which edited drafts of a page change are refused, which lines of a diff are shown, and
 * the exact wording of the sentences around a save. Drafts go both through the draft check and
 * through PageChange::editing, so that the two verdicts stay together. Excerpts are compared with
 * the diff they were cut from, by position, kind and text. The tests share only the helper that
 * builds long strings, so they can run in whatever order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/ChangeCardRules.hpp"
#include "Library/LineDiff.hpp"
#include "Library/ReviewTexts.hpp"

namespace change_card_rules_tests {

using namespace sundrelane;
using ChangeCardRules::DraftProblem;

std::string repeated(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(ChangeCardRules, RefusesBlankAndOverlongDraftsCountingCharactersNotBytes) {
  struct Case {
    const char* name;
    std::string draft;
    std::optional<DraftProblem> expected;
  };
  const std::string accented = "e\u0301";  // one character, three bytes
  // The accented rows tell three ways of counting apart: 40,000 pairs of "e" and U+0301 are
  // 120,000 bytes and 80,000 code points, yet must pass as 40,000 characters. One pair more must
  // fail. The last row adds up to 1 + 39,998 + 1 = 40,000, so it stays within the limit even with
  // its line breaks counted.
  const std::vector<Case> cases = {
      {"empty", "", DraftProblem::empty},
      {"only blanks and line breaks", " \t\n\r\n  ", DraftProblem::empty},
      {"one character", "x", std::nullopt},
      {"exactly 40,000 plain characters", repeated("a", 40000), std::nullopt},
      {"40,001 plain characters", repeated("a", 40001), DraftProblem::tooLong},
      {"exactly 40,000 characters with combining marks", repeated(accented, 40000), std::nullopt},
      {"40,001 characters with combining marks", repeated(accented, 40001), DraftProblem::tooLong},
      {"40,000 characters with surrounding line breaks", "\n" + repeated("a", 39998) + "\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ChangeCardRules::draftProblem(c.draft), c.expected) << c.name;
}

TEST(ChangeCardRules, AgreesWithTheEditOfAChange) {
  // The card's check and the edit that the save applies must never disagree about a body.
  PageChange change;
  // None of the drafts below equals this body, so an edit that leaves the text as it was is not
  // covered here.
  change.after.body = "Old.";
  for (const std::string& body : {std::string(), std::string(" \n"), repeated("e\u0301", 40000),
                                  repeated("e\u0301", 40001), std::string("New.")})
    EXPECT_EQ(ChangeCardRules::draftProblem(body).has_value(), !change.editing(body).has_value()) << body.size();
}

TEST(ChangeCardRules, ExcerptKeepsChangedLinesWithOneLineOfContext) {
  using K = DiffLine::Kind;
  struct Case {
    const char* name;
    std::vector<K> kinds;
    std::vector<std::size_t> kept;
  };
  // In the first row the changes at 1 and 5 keep 0 to 2 and 4 to 6, while 3 and 7 to 9 are further
  // than one line from a change. Changes at the ends have a neighbour on one side only. A line
  // between two changes is context for both but is listed once.
  const std::vector<Case> cases = {
      {"2nd and 6th of ten changed", {K::same, K::added, K::same, K::same, K::same, K::removed, K::same, K::same, K::same, K::same},
       {0, 1, 2, 4, 5, 6}},
      {"nothing changed", {K::same, K::same, K::same}, {}},
      {"every line added", {K::added, K::added}, {0, 1}},
      {"changes at both ends", {K::removed, K::same, K::same, K::same, K::added}, {0, 1, 3, 4}},
      {"context shared by two changes", {K::added, K::same, K::removed}, {0, 1, 2}},
      {"no lines", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<DiffLine> diff;
    // The text carries the index, so a line paired with the wrong number fails the text check too.
    for (std::size_t i = 0; i < c.kinds.size(); ++i) diff.push_back({c.kinds[i], "line " + std::to_string(i)});
    std::vector<std::size_t> kept;
    for (const auto& line : ChangeCardRules::diffExcerpt(diff)) {
      kept.push_back(line.number);
      // The number is the zero-based position in the diff, not a line number of the old or new
      // page, which is why it can index the diff directly.
      EXPECT_EQ(line.kind, diff[line.number].kind) << c.name;
      EXPECT_EQ(line.text, diff[line.number].text) << c.name;
    }
    // Comparing whole vectors also catches lines that are repeated or out of order.
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

TEST(ChangeCardRules, ExcerptOfAnUncomparedDiffShowsEveryLine) {
  // Above the comparison cap every old line is removed and every new one added: all are shown.
  const std::string old = repeated("old\n", 2001), fresh = repeated("new\n", 2001);
  const auto diff = LineDiff::diff(old, fresh);
  EXPECT_EQ(ChangeCardRules::diffExcerpt(diff).size(), diff.size());
}

TEST(ReviewTexts, CountsTakeTheSingularOnlyForOne) {
  struct Case {
    std::size_t n;
    const char* save;
    const char* discarded;
    const char* converted;
  };
  // Zero takes the plural. In the discarded title the verb changes along with the noun, "was" for
  // 1 and "were" for 0 and 3.
  const Case cases[] = {
      {0, "Save 0 Pages", "0 suggestions were discarded as unsafe or invalid", "Page history converted for 0 pages."},
      {1, "Save 1 Page", "1 suggestion was discarded as unsafe or invalid", "Page history converted for 1 page."},
      {3, "Save 3 Pages", "3 suggestions were discarded as unsafe or invalid", "Page history converted for 3 pages."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReviewTexts::saveButton(c.n), c.save);
    EXPECT_EQ(ReviewTexts::discardedTitle(c.n), c.discarded);
    EXPECT_EQ(ReviewTexts::historyConverted(c.n), c.converted);
  }
}

// Both arguments after the title change between the two calls: 2 instead of 1 adds the sentence
// about several sections, and true swaps the promise that text is only added for the warning that
// it may be replaced. The quotes and apostrophes are typographic, so straight ones would not
// match.
TEST(ReviewTexts, HeaderSaysWhereTheChangesComeFromAndWhatTheyMayChange) {
  EXPECT_EQ(ReviewTexts::header("Trip", 1, false),
            "From “Trip”. Untick anything you don’t want. Existing pages only ever get text added; nothing is "
            "deleted, and every change can be undone from the page history.");
  EXPECT_EQ(ReviewTexts::header("Trip", 2, true),
            "From “Trip”. The conversation was sorted into more than one section. Untick anything you don’t want. "
            "This change may replace existing text. The previous version is kept in the page history, and you can "
            "undo it.");
}

TEST(ReviewTexts, CloudNoteNamesEveryRecipientInOrder) {
  EXPECT_EQ(ReviewTexts::cloudNote({"OpenRouter", "the AI company whose model you chose"}),
            "This save used OpenRouter, then the AI company whose model you chose. Your conversation and the existing "
            "pages it read were sent there, with details Orvik recognized as personal replaced by tags first.");
}

}  // namespace change_card_rules_tests
