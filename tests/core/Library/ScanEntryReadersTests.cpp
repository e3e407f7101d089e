#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Library/KnowledgeBase.hpp"
#include "Library/WikiLinks.hpp"
#include "Palette/PaletteIndex.hpp"
#include "Palette/PaletteSearch.hpp"
#include "Platform/Text.hpp"
#include "Retrieval/KeywordPageSelector.hpp"
#include "Retrieval/KnowledgeRetriever.hpp"
#include "core/Library/LibraryTestSupport.hpp"
#include "core/Retrieval/RetrievalTestSupport.hpp"
#include "support/TempDir.hpp"

// A scan keeps no page's body: the palette, the backlinks, retrieval and the text search answer from what
// the scan kept of it, or read it again. Each must answer exactly as it does from the whole texts.
namespace scan_entry_readers_tests {

using namespace sundrelane;
using namespace orvik::test::library;
using orvik::test::TempDir;

const std::vector<std::string> kWords = {"garden", "Gärten", "café",  "cafe\u0301", "Straße", "ΟΔΟΣ",    "日本語",
                                         "naïve",  "don’t",  "budget", "orchard",   "2024",   "x-ray",   "résumé",
                                         "plans",  "planning"};

// The section's pages read whole, in the order of list(): what every answer is checked against.
struct Whole {
  PageID id;
  Page page;
};

std::vector<Whole> readWhole(const KnowledgeBase& kb) {
  std::vector<Whole> pages;
  for (const PageID& id : kb.list()) {
    try {
      pages.push_back({id, kb.read(id)});
    } catch (const std::exception&) {
    }
  }
  return pages;
}

using Ranked = std::vector<std::pair<std::string, int>>;

Ranked ranked(std::string_view query, const PaletteIndex& index) {
  Ranked out;
  for (const PaletteResult& result : PaletteSearch::results(query, {}, index, 1000, 0, 1000))
    out.emplace_back(result.candidate->id, result.rank);
  return out;
}

class ScanEntryReaders : public ::testing::Test {
 protected:
  ScanEntryReaders() {
    for (int i = 0; i < 60; ++i) writePage(i, "topic-" + std::to_string(i % 4) + "/page-" + std::to_string(i));
    // Texts a store never writes itself: line ends of CR LF, no front matter, an empty body.
    writeText(root / "crlf.md", "# Gärten Plan\r\nSee [[page-3]] and\r\n[[Page 5 Title]] in café.\r\n");
    writeText(root / "crlf-front.md", "---\r\ntitle: Windows\r\ntags: [x-ray]\r\n---\r\nbudget\r\n[[crlf]]\r\n");
    writeText(root / "empty.md", "---\ntitle: Empty\n---\n");
    writeText(root / "bare.md", "");
  }

  std::string words(int seed, int count) const {
    std::string text;
    for (int w = 0; w < count; ++w)
      text += (w ? " " : "") + kWords[static_cast<std::size_t>(seed * 7 + w * w + w) % kWords.size()];
    return text;
  }

  // Page `i` at `path`, its links in every form a body can hold them.
  void writePage(int i, const std::string& path, const std::string& extra = {}) {
    Page page;
    page.title = "Page " + std::to_string(i) + " Title";
    page.tags = {kWords[static_cast<std::size_t>(i) % kWords.size()]};
    const std::vector<std::string> links = {
        "[[page-" + std::to_string((i + 1) % 60) + "]]",
        "[[Page " + std::to_string((i + 7) % 60) + " Title]]",
        "[[topic-1/page-" + std::to_string((i * 3) % 60) + "|see this]]",
        "[[page-" + std::to_string((i + 11) % 60) + "#Part]]",
        "![[crlf]]",
        "[[open",
    };
    for (int line = 0; line < 1 + i % 5; ++line)
      page.body += words(i + line, 3 + (i + line) % 9) + " " +
                   links[static_cast<std::size_t>(i + line) % links.size()] + (line % 2 ? ".\n\n" : "\n");
    page.body += extra;
    kb->write(page, PageID::fromPath(path));
  }

  // Every reader over the section as it is now, against the whole texts.
  void expectAnswersOfTheWholeTexts(const std::string& step) {
    SCOPED_TRACE(step);
    const LibraryScan scan = kb->scan();
    const std::vector<Whole> whole = readWhole(*kb);
    ASSERT_EQ(scan.pages.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      const PageSearchEntry& entry = *scan.pages[i];
      ASSERT_EQ(entry.summary.pageID, whole[i].id);
      EXPECT_EQ(entry, *PageSearchEntry::make(entry.summary, whole[i].page.tags, whole[i].page.body)) << whole[i].id;
    }

    // The palette: the index of the scan against one of the whole bodies.
    std::vector<PaletteCandidate> fromWhole;
    for (const Whole& page : whole) {
      fromWhole.emplace_back(PaletteSearch::pageID(section, page.id), PaletteCandidate::Kind::page, "Library",
                             page.page.title, "Notes", page.page.tags, page.page.body);
      fromWhole.back().bodyText->keepDistinctWords();
    }
    const PaletteIndex reference(std::move(fromWhole));
    // The pages' words are kept across the steps, as the palette keeps them between its builds.
    const PaletteIndex index(PaletteSearch::candidates({}, {{section, "Notes", scan.pages, kb->bodyReader()}}, {},
                                                       PaletteSearch::Bodies::words, &pageWords));
    EXPECT_EQ(pageWords.size(), scan.pages.size());
    std::vector<std::string> queries = {"gar", "gardens", "cafe", "caf", "strasse", "οδος", "日本", "dont", "plan",
                                        "planning budget", "page 5", "title", "x ray", "2024", "see", "part", "crlf",
                                        "windows", "empty", "resume orchard", "naive"};
    for (const std::string& word : kWords) queries.push_back(word);
    for (const std::string& query : queries) EXPECT_EQ(ranked(query, index), ranked(query, reference)) << query;

    // Backlinks: the pages whose body links to the page's slug, but itself, by path.
    for (const Whole& target : whole) {
      std::vector<PageID> linking;
      for (const Whole& page : whole) {
        const std::vector<std::string> targets = WikiLinks::targets(page.page.body);
        if (page.id != target.id && std::count(targets.begin(), targets.end(), target.id.slug()) > 0)
          linking.push_back(page.id);
      }
      EXPECT_EQ(kb->backlinks(target.id), linking) << target.id;
    }

    // Retrieval: the index kept across the steps ranks as reading every page does, and the excerpts are
    // cut from the whole bodies.
    std::vector<SectionPage> pages;
    for (const Whole& page : whole) pages.push_back({page.id, page.page});
    const RetrievalLimits limits{3, 500, 200, 3};
    const KnowledgeRetriever retriever(limits);
    for (int q = 0; q < 12; ++q) {
      const std::vector<ChatMessage> messages = {orvik::test::retrieval::user(words(q, 1 + q % 5))};
      const std::vector<PageID> chosen =
          KeywordPageSelector().select(orvik::test::retrieval::conversationOf(messages), pages, limits.maxPages);
      const RetrievedContext context = retriever.retrieve(messages, {{"key", "Notes", kb, selector}});
      std::size_t budget = limits.maxTotalCharacters;
      EXPECT_EQ(context.pages.empty(), chosen.empty()) << messages.front().content;
      ASSERT_LE(context.pages.size(), chosen.size()) << messages.front().content;
      for (std::size_t p = 0; p < context.pages.size(); ++p) {
        const RetrievedPage& got = context.pages[p];
        ASSERT_EQ(got.pageID, chosen[p]) << messages.front().content;
        const std::string body = kb->read(got.pageID).body;
        const std::size_t taken = std::min({budget, limits.maxPageCharacters, Text::characterCount(body)});
        EXPECT_EQ(got.excerpt, Text::prefixCharacters(body, taken)) << got.pageID;
        EXPECT_EQ(got.truncated, taken < Text::characterCount(body)) << got.pageID;
        budget -= taken;
      }
    }

    // The text search reads every page: it must still find what the scan keeps no text of.
    for (const std::string term : {"GARDEN", "café", "[[page-1", "e\u0301", "x-ray", "ΟΔΟΣ", "title"}) {
      std::set<PageID> found;
      for (const Whole& page : whole)
        if (Text::lowercased(page.page.title).find(Text::lowercased(term)) != std::string::npos ||
            Text::lowercased(page.page.body).find(Text::lowercased(term)) != std::string::npos)
          found.insert(page.id);
      EXPECT_EQ(kb->pagesContaining(term), found) << term;
    }
  }

  TempDir temp;
  std::filesystem::path root = temp / "section";
  std::shared_ptr<KnowledgeBase> kb = std::make_shared<KnowledgeBase>(root);
  std::shared_ptr<KeywordPageSelector> selector = std::make_shared<KeywordPageSelector>();
  PaletteSearch::PageWords pageWords;
  Uuid section = Uuid::random();
};

TEST_F(ScanEntryReaders, AnswerAsTheWholeTextsDoThroughWritesDeletesAndRenames) {
  expectAnswersOfTheWholeTexts("first scan");

  for (int i = 0; i < 60; i += 7)
    writePage(i, "topic-" + std::to_string(i % 4) + "/page-" + std::to_string(i), " orchard [[bare]]");
  writePage(60, "new/page-60", "[[empty]] [[Windows]]");
  writeText(root / "crlf.md", "# Gärten Plan\r\nNow [[page-9]] only.\r\n");
  expectAnswersOfTheWholeTexts("after writes");

  kb->deletePage(PageID::fromPath("topic-1/page-1"));
  kb->deletePage(PageID::fromPath("topic-3/page-3"));
  kb->deletePage(PageID::fromPath("empty"));
  expectAnswersOfTheWholeTexts("after deletions");

  // Renamed by the store (a write under the new name, the old one deleted) and by another program.
  writePage(5, "moved/page-5");
  kb->deletePage(PageID::fromPath("topic-1/page-5"));
  std::filesystem::rename(root / "topic-2/page-6.md", root / "topic-0/page-6-renamed.md");
  std::filesystem::rename(root / "crlf.md", root / "new/crlf.md");
  expectAnswersOfTheWholeTexts("after renames");
}

}  // namespace scan_entry_readers_tests
