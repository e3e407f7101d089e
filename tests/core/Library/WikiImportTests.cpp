#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Library/DocumentError.hpp"
#include "Library/KBError.hpp"
#include "Library/LineDiff.hpp"
#include "Library/WikiImport.hpp"
#include "support/ErrorOf.hpp"
#include "core/Library/TextCase.hpp"

namespace wiki_import_tests {

using namespace sundrelane;
using orvik::test::errorOf;

namespace {

// 2026-03-14T09:26:53Z
const Date kNow = Date{std::chrono::seconds{1'773'480'413}};

// Runs a test in a known locale and time zone (the source line's date follows both) and puts the
// process's own back afterwards.
class LocaleScope {
 public:
  LocaleScope(const char* locale, const char* zone)
      : oldLocale_(icu::Locale::getDefault()), oldZone_(icu::TimeZone::createDefault()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(locale), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
  }
  ~LocaleScope() {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(oldLocale_, status);
    icu::TimeZone::adoptDefault(oldZone_.release());
  }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

 private:
  icu::Locale oldLocale_;
  std::unique_ptr<icu::TimeZone> oldZone_;
};

class WikiImportPlan : public ::testing::Test {
 protected:
  LocaleScope locale_{"en_US", "UTC"};
};

std::vector<std::string> paths(const WikiImport::Result& result) {
  std::vector<std::string> out;
  for (const auto& planned : result.pages) out.push_back(planned.id.path());
  return out;
}

std::set<PageID> ids(const std::vector<std::string>& pathList) {
  std::set<PageID> out;
  for (const std::string& path : pathList) out.insert(PageID::fromPath(path));
  return out;
}

TEST_F(WikiImportPlan, TextOfOnlyWhiteSpaceHasNoReadableText) {
  for (const std::string text : {"", "   ", "\n\n\t \r\n", "\u00A0\u2028"}) {
    const auto error =
        errorOf<DocumentError>([&] { WikiImport::plan(text, "scan.pdf", "Scan", std::nullopt, {}, 100, kNow); });
    ASSERT_TRUE(error) << "accepted " << text;
    EXPECT_EQ(*error, DocumentError::noReadableText());
    // The import reads no picture of text, so its sentence does not claim it did.
    EXPECT_STREQ(error->what(), "There's no readable text in that file. It may be blank.");
  }
}

TEST_F(WikiImportPlan, ShortTextGivesOnePageUnderTheFolder) {
  const auto result =
      WikiImport::plan("\n  First line.\n\nSecond paragraph.  \n", "notes.txt", "Garden Plan", "home/projects", {}, 100, kNow);
  ASSERT_EQ(result.pages.size(), 1u);
  const auto& [id, page] = result.pages[0];
  EXPECT_EQ(id, PageID::fromPath("home/projects/garden-plan"));
  EXPECT_EQ(page.title, "Garden Plan");
  EXPECT_EQ(page.tags, std::vector<std::string>{"imported"});
  EXPECT_EQ(page.created, kNow);
  EXPECT_EQ(page.updated, kNow);
  EXPECT_EQ(page.body, "_Imported from \u201Cnotes.txt\u201D on Mar 14, 2026._\n\nFirst line.\n\nSecond paragraph.");
}

TEST_F(WikiImportPlan, LongTextGivesNumberedParts) {
  const auto result = WikiImport::plan("aaaa\n\nbbbb\n\ncccc", "r.pdf", "Report", std::nullopt, {}, 5, kNow);
  EXPECT_EQ(paths(result), (std::vector<std::string>{"report-part-1", "report-part-2", "report-part-3"}));
  const std::string source = "_Imported from \u201Cr.pdf\u201D on Mar 14, 2026._\n\n";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Report (part 1 of 3)", source + "aaaa"},
      {"Report (part 2 of 3)", source + "_Continued from part 1._\n\nbbbb"},
      {"Report (part 3 of 3)", source + "_Continued from part 2._\n\ncccc"},
  };
  ASSERT_EQ(result.pages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(result.pages[i].page.title, expected[i].first) << i;
    EXPECT_EQ(result.pages[i].page.body, expected[i].second) << i;
    EXPECT_EQ(result.pages[i].page.tags, std::vector<std::string>{"imported"}) << i;
  }
}

TEST_F(WikiImportPlan, EmptyTitleUsesTheSourceName) {
  const auto result = WikiImport::plan("aaaa\n\nbbbb", "Quarterly Report.PDF", "", std::nullopt, {}, 5, kNow);
  EXPECT_EQ(paths(result), (std::vector<std::string>{"quarterly-report-pdf-part-1", "quarterly-report-pdf-part-2"}));
  EXPECT_EQ(result.pages[0].page.title, "Quarterly Report.PDF (part 1 of 2)");
  EXPECT_EQ(result.pages[1].page.title, "Quarterly Report.PDF (part 2 of 2)");
}

TEST_F(WikiImportPlan, SourceLineDropsStraightDoubleQuotes) {
  const auto result = WikiImport::plan("text", "The \"Best\" Notes.pdf", "Notes", std::nullopt, {}, 100, kNow);
  EXPECT_EQ(result.pages[0].page.body, "_Imported from \u201CThe Best Notes.pdf\u201D on Mar 14, 2026._\n\ntext");
}

TEST(WikiImport, SourceDateFollowsTheUsersLocaleAndTimeZone) {
  struct Case {
    const char* locale;
    const char* zone;
    std::string date;
  };
  const std::vector<Case> cases = {
      {"en_US", "UTC", "Mar 14, 2026"},
      {"en_US", "Pacific/Honolulu", "Mar 13, 2026"},  // 23:26 the evening before
      {"de_DE", "Europe/Berlin", "14.03.2026"},
  };
  for (const Case& c : cases) {
    LocaleScope scope(c.locale, c.zone);
    const auto result = WikiImport::plan("x", "a.txt", "A", std::nullopt, {}, 10, kNow);
    EXPECT_EQ(result.pages[0].page.body, "_Imported from \u201Ca.txt\u201D on " + c.date + "._\n\nx") << c.locale;
  }
}

TEST_F(WikiImportPlan, TakenNamesMoveToTheNextFreeCandidate) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> existing;
    std::vector<std::string> expected;
  };
  std::vector<std::string> upTo99 = {"notes/report"};
  for (int k = 2; k <= 99; ++k) upTo99.push_back("notes/report-" + std::to_string(k));
  const std::vector<Case> cases = {
      {"free name", "x", {"notes/other", "report"}, {"notes/report"}},
      {"taken name takes -2", "x", {"notes/report"}, {"notes/report-2"}},
      {"-2 taken too takes -3", "x", {"notes/report", "notes/report-2"}, {"notes/report-3"}},
      {"one taken part moves every part",
       "aaaa\n\nbbbb",
       {"notes/report-part-2"},
       {"notes/report-2-part-1", "notes/report-2-part-2"}},
      {"the single-page name does not block parts", "aaaa\n\nbbbb", {"notes/report"}, {"notes/report-part-1", "notes/report-part-2"}},
      {"the hundredth is taken when it is free", "x", upTo99, {"notes/report-100"}},
  };
  for (const Case& c : cases) {
    const auto result = WikiImport::plan(c.text, "r.pdf", "Report", "notes", ids(c.existing), 5, kNow);
    EXPECT_EQ(paths(result), c.expected) << c.name;
  }
}

TEST_F(WikiImportPlan, AllHundredNamesTakenIsRefusedRatherThanOverwritten) {
  std::vector<std::string> all = {"report"};
  for (int k = 2; k <= 100; ++k) all.push_back("report-" + std::to_string(k));
  const auto error =
      errorOf<KBError>([&] { WikiImport::plan("x", "r.pdf", "Report", std::nullopt, ids(all), 10, kNow); });
  EXPECT_EQ(error, KBError::invalidPageID("report-100"));
}

TEST_F(WikiImportPlan, InvalidFolderIsRefusedWithTheFirstBadPath) {
  struct Case {
    const char* name;
    std::string folder;
    std::string text;
    std::string badPath;
  };
  const std::vector<Case> cases = {
      {"capital letters", "Notes", "x", "Notes/report"},
      {"space", "my notes", "x", "my notes/report"},
      {"empty folder", "", "x", "/report"},
      {"too many components", "a/b/c/d", "x", "a/b/c/d/report"},
      {"first part of several", "a/b/c/d", "aaaa\n\nbbbb", "a/b/c/d/report-part-1"},
  };
  for (const Case& c : cases) {
    const auto error = errorOf<KBError>([&] { WikiImport::plan(c.text, "r.pdf", "Report", c.folder, {}, 5, kNow); });
    EXPECT_EQ(error, KBError::invalidPageID(c.badPath)) << c.name;
  }
}

TEST_F(WikiImportPlan, RefusesAZeroPageLimit) {
  EXPECT_THROW(WikiImport::plan("x", "a", "A", std::nullopt, {}, 0, kNow), std::invalid_argument);
  EXPECT_THROW(WikiImport::split("x", 0), std::invalid_argument);
}

TEST(WikiImport, SlugFoldsAndShortens) {
  const std::string sixtyOne(61, 'a');
  const std::vector<test::TextCase> cases = {
      {"plain", "Garden Plan", "garden-plan"},
      {"accents folded", "Crème Brûlée — Notes", "creme-brulee-notes"},
      {"fixed fold, not the user's", "İSTANBUL Guide", "istanbul-guide"},
      {"runs and ends of other characters", "  --Hello,   World!--  ", "hello-world"},
      {"punctuation only", "?!… ---", "document"},
      {"letters that do not fold to ASCII", "日本語のメモ", "document"},
      {"empty", "", "document"},
      {"cut to sixty", sixtyOne, std::string(60, 'a')},
      {"no dash left at the cut", std::string(59, 'b') + " c", std::string(59, 'b')},
  };
  for (const auto& c : cases) {
    const std::string slug = WikiImport::slug(c.input);
    EXPECT_EQ(slug, c.expected) << c.name;
    EXPECT_LE(slug.size(), 60u) << c.name;
  }
}

TEST(WikiImport, SplitFillsPagesGreedilyAtParagraphs) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t limit;
    std::vector<std::string> pages;
  };
  const std::vector<Case> cases = {
      {"within the limit stays whole", "aa\n\nbb", 6, {"aa\n\nbb"}},
      {"two paragraphs that fit with the break share a page", "aaaa\n\nbbbb\n\ncc", 10, {"aaaa\n\nbbbb", "cc"}},
      {"one more character moves the second on", "aaaaa\n\nbbbb\n\ncc", 10, {"aaaaa", "bbbb\n\ncc"}},
      {"a paragraph of two and a half limits", "aaaaaabbbbbbccc\n\nd", 6, {"aaaaaa", "bbbbbb", "ccc\n\nd"}},
      {"a long paragraph closes the page before it", "x\n\naaaabbbbc", 4, {"x", "aaaa", "bbbb", "c"}},
      {"characters, not bytes", "e\u0301e\u0301e\u0301e\u0301e\u0301\n\nf", 4,
       {"e\u0301e\u0301e\u0301e\u0301", "e\u0301\n\nf"}},
      {"CR LF breaks are no paragraph breaks", "ab\r\n\r\ncd", 3, {"ab\r\n", "\r\ncd"}},
      {"an empty paragraph between runs of newlines", "ab\n\n\n\ncd", 3, {"ab", "cd"}},
      {"an odd newline starts the next paragraph", "ab\n\n\ncd", 3, {"ab", "\ncd"}},
      {"a page ending in CR joins the break's first LF", "ab\r\n\nc\n\n\n\nzzzzzzzz", 7,
       {"ab\r\n\nc\n\n", "zzzzzzz", "z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WikiImport::split(c.text, c.limit), c.pages) << c.name;
}

TEST_F(WikiImportPlan, ProposalOffersEveryPageAsNew) {
  const auto result = WikiImport::plan("aaaa\n\nbbbb", "r.pdf", "Report", std::nullopt, {}, 5, kNow);
  const KBUpdateProposal proposal = WikiImport::proposal(result);
  ASSERT_EQ(proposal.changes.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const PageChange& change = proposal.changes[i];
    EXPECT_EQ(change.pageID, result.pages[i].id);
    EXPECT_EQ(change.before, std::nullopt);
    EXPECT_EQ(change.after, result.pages[i].page);
    EXPECT_EQ(change.reason, "Imported document");
    EXPECT_EQ(change.diff, LineDiff::diff("", result.pages[i].page.body));
    for (const DiffLine& line : change.diff) EXPECT_EQ(line.kind, DiffLine::Kind::added);
    EXPECT_TRUE(change.warnings.empty());
    EXPECT_EQ(change.source, std::nullopt);
    EXPECT_FALSE(change.needsAttention);
    EXPECT_FALSE(change.edited);
  }
  EXPECT_TRUE(proposal.rejected.empty());
  EXPECT_EQ(WikiImport::proposal({}), KBUpdateProposal{});
}

}  // namespace

}  // namespace wiki_import_tests
