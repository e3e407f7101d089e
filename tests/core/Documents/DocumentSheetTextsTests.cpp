/*
 * Checks the wording and the small decisions behind the document sheet: when text counts as blank,
 * which formats are offered, how pages are estimated, and how titles and folders are suggested.
 * The calls are plain functions from values to values, so each test compares results with literals
 * and needs no set-up or order. Sentences are compared in full, so a change of wording has to be
 * made here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Documents/DocumentSheetTexts.hpp"

namespace document_sheet_texts_tests {

using namespace sundrelane;
using namespace sundrelane::DocumentSheetTexts;

namespace {

const std::string kTable = "| Item | Cost |\n|---|---|\n| Tea | 3 |";

// A summary at `path`, built from its components unchecked, as listed pages may be (a folder with capitals).
PageSummary page(std::string_view path) {
  PageID id;
  std::string rest(path);
  // Cuts off one component per slash: "recipes/bread" first yields "recipes", and "bread" is left
  // in rest.
  for (std::size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1))
    id.components.push_back(rest.substr(0, slash));
  // The remainder is added even when there was no slash, so "welcome" becomes a page with one
  // component and no folder.
  id.components.push_back(rest);
  return PageSummary{id, "Title", {}};
}

}  // namespace

TEST(DocumentSheetTexts, DraftAndReviewTrimOnlySpacesAndTabsWhileSaveTrimsEveryBlank) {
  struct Case {
    std::string text;
    bool draftOrReview;
    bool save;
  };
  // Drafting and reviewing also treat U+00A0 and U+3000 as blank, but a line break or U+2028
  // counts as content. Saving treats all of these as blank, so "\n\n" can be drafted yet not
  // saved.
  for (const Case& c : std::vector<Case>{{"", false, false},
                                         {"  \t ", false, false},
                                         {"\n\n", true, false},
                                         {" \u00a0\u3000", false, false},
                                         {"\t\r\n \u2028", true, false},
                                         {"  a memo ", true, true}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(canDraft(c.text), c.draftOrReview);
    EXPECT_EQ(canReview(c.text), c.draftOrReview);
    EXPECT_EQ(canSave(c.text), c.save);
  }
}

TEST(DocumentSheetTexts, CsvIsOfferedOnlyWithATableAndFallsBackToPdfWithoutOne) {
  const std::vector<DocumentFormat> five = {DocumentFormat::pdf, DocumentFormat::docx, DocumentFormat::rtf,
                                            DocumentFormat::markdown, DocumentFormat::text};
  EXPECT_EQ(formats(DocumentDraft{"| a | b |", "Plain body"}), five);  // the title is not looked at
  std::vector<DocumentFormat> six = five;
  six.push_back(DocumentFormat::csv);
  EXPECT_EQ(formats(DocumentDraft{"Costs", kTable}), six);

  // A csv choice made while there was a table must not outlive that table; other choices pass
  // through unchanged.
  EXPECT_EQ(keptFormat(DocumentFormat::csv, false), DocumentFormat::pdf);
  EXPECT_EQ(keptFormat(DocumentFormat::csv, true), DocumentFormat::csv);
  EXPECT_EQ(keptFormat(DocumentFormat::docx, false), DocumentFormat::docx);
}

TEST(DocumentSheetTexts, TheEstimateRoundsUpByThirtyThousandCharacters) {
  // The estimate divides by 30000 and rounds up, with a minimum of one: 30001 gives 2, and empty
  // text still gives 1.
  for (const auto& [characters, estimate, line] :
       std::vector<std::tuple<std::size_t, std::size_t, std::string>>{
           {0, 1, "This will become one page."},
           {30000, 1, "This will become one page."},
           {30001, 2, "This is long, so it will become about 2 numbered pages."},
           {60001, 3, "This is long, so it will become about 3 numbered pages."},
           {300000, 10, "This is long, so it will become about 10 numbered pages."}}) {
    SCOPED_TRACE(characters);
    EXPECT_EQ(pageEstimate(characters), estimate);
    EXPECT_EQ(estimateLine(estimate), line);
  }
}

TEST(DocumentSheetTexts, TheSuggestedTitleDropsTheExtensionAndTurnsDashesAndUnderscoresIntoSpaces) {
  // Only the part after the last dot goes, so "archive.tar.gz" keeps ".tar". A dot at the very
  // start begins no extension, and a final dot is dropped alone. The result is not trimmed.
  for (const auto& [name, title] : std::vector<std::pair<std::string, std::string>>{
           {"annual-report_2024.pdf", "annual report 2024"},
           {"annual-report_2024", "annual report 2024"},
           {"-_-.txt", "   "},
           {"archive.tar.gz", "archive.tar"},
           {".profile", ".profile"},
           {".txt.", ".txt"},
           {"", "Imported document"},
           {"x.", "x"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(suggestedTitle(name), title);
  }
  // The title made from "-_-.txt" is three spaces, which counts as blank, so it cannot go to
  // review as it stands.
  EXPECT_FALSE(canReview(suggestedTitle("-_-.txt")));
}

TEST(DocumentSheetTexts, ImportFoldersJoinPageFoldersAndTheTemplatesOnceInOrder) {
  const std::vector<PageSummary> pages = {page("recipes/bread"), page("recipes/soup"), page("welcome"),
                                          page("Zeta/notes"), page("people/ada")};
  // The order is by character code, which puts "Zeta" before the lower-case names. The two recipes
  // pages give one entry, and "welcome" gives none.
  EXPECT_EQ(importFolders(pages, "personal"),
            (std::vector<std::string>{"Zeta", "journal", "people", "projects", "recipes", "topics"}));
  // An unknown template is no error; the folders of the pages remain.
  EXPECT_EQ(importFolders(pages, "no-such-template"), (std::vector<std::string>{"Zeta", "people", "recipes"}));
  EXPECT_TRUE(importFolders({page("welcome")}, "").empty());
}

TEST(DocumentSheetTexts, SaveSentencesNameTheFormatAndTheFile) {
  EXPECT_EQ(savePanelMessage(DocumentFormat::docx),
            "Choose where to save this Word document (.docx). Orvik only writes the file you name here.");
  EXPECT_EQ(saveNameFilter(DocumentFormat::markdown), "Markdown (.md) (*.md)");
  EXPECT_EQ(savedNotice("Memo.pdf"), "Saved “Memo.pdf”.");
  // With true the message is already a whole sentence and is shown as it is; with false it is a
  // bare reason and gets the introduction.
  EXPECT_EQ(saveFailure("There is nothing to save yet.", true), "There is nothing to save yet.");
  EXPECT_EQ(saveFailure("Permission denied", false), "Couldn’t save the file: Permission denied");
  EXPECT_EQ(writingWith(""), "Writing with …");
}

}  // namespace document_sheet_texts_tests
