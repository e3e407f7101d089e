/*
 * Exercises KnowledgeBase on real files in temporary folders: opening a section and its template
 * marker, reading and locating pages, listing, searching, backlinks and use from several threads.
 * Most tests open a section, write files straight to disk and then ask, so answers must reflect
 * files that were not written through the class. Pages that cannot be read make read throw a
 * KBError, while the listing of summaries and the search leave them out. Failing to open a section
 * throws a FileWriteError instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "Library/KBError.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Platform/Files.hpp"
#include "core/Library/LibraryTestSupport.hpp"
#include "support/TempDir.hpp"

namespace knowledge_base_tests {

using namespace sundrelane;
using namespace orvik::test::library;
using orvik::test::TempDir;

namespace {

// Both dates stay at Date{}, which is the value the summaries test expects back.
std::string pageText(std::string_view title, std::string_view body) {
  return Page{std::string(title), {}, Date{}, Date{}, std::string(body)}.serialized();
}

std::vector<std::string> paths(const std::vector<PageID>& ids) {
  std::vector<std::string> list;
  for (const PageID& id : ids) list.push_back(id.path());
  return list;
}

// A std::set iterates in PageID order, so the result comes out sorted.
std::vector<std::string> paths(const std::set<PageID>& ids) {
  return paths(std::vector<PageID>(ids.begin(), ids.end()));
}

PageID id(std::string_view path) { return PageID::fromPath(path); }

TEST(KnowledgeBase, OpeningMakesTheFolderAndItsHistoryFolder) {
  TempDir temp;
  const KnowledgeBase kb(temp / "new/section");
  EXPECT_TRUE(fs::is_directory(temp / "new/section/.sundrelane/history"));
  EXPECT_EQ(kb.root(), temp / "new/section");
  EXPECT_EQ(kb.sectionTemplate(), std::nullopt);
  EXPECT_FALSE(fs::exists(temp / "new/section/.sundrelane/template"));
}

TEST(KnowledgeBase, StandardisesItsRoot) {
  TempDir temp;
  // The "." goes, "b/.." cancels out and the trailing slash is dropped, which leaves a/c.
  const KnowledgeBase kb(temp / "a/./b/../c/");
  EXPECT_EQ(kb.root(), temp / "a/c");
}

TEST(KnowledgeBase, AppliesTemplatesButKeepsTheFirstMarker) {
  TempDir temp;
  {
    const KnowledgeBase kb(temp.path(), KBTemplate::personal);
    EXPECT_EQ(readText(temp / ".sundrelane/template"), "personal");
    EXPECT_EQ(kb.sectionTemplate(), KBTemplate::personal);
  }
  // Opening again with another template still creates that template's folders, but the marker from
  // the first opening stays and decides sectionTemplate().
  const KnowledgeBase kb(temp.path(), KBTemplate::research);
  for (const auto* t : {&KBTemplate::personal, &KBTemplate::research})
    for (const KBTemplate::Folder& folder : t->folders)
      EXPECT_TRUE(fs::is_directory(temp / folder.name)) << folder.name;
  EXPECT_EQ(readText(temp / ".sundrelane/template"), "personal");
  EXPECT_EQ(kb.sectionTemplate(), KBTemplate::personal);
}

TEST(KnowledgeBase, ReadsTheMarkerTrimmedAndIgnoresUnknownOnes) {
  struct Case {
    std::string marker;
    std::optional<KBTemplate> found;
  };
  // Space and line ends around the name are dropped, but its case counts, and 0xFF is not valid
  // UTF-8.
  const std::vector<Case> cases = {
      {"business\n", KBTemplate::business},
      {"  research \r\n", KBTemplate::research},
      {"Research", std::nullopt},
      {"other", std::nullopt},
      {"", std::nullopt},
      {"\xff", std::nullopt},
  };
  for (const Case& c : cases) {
    TempDir temp;
    writeText(temp / ".sundrelane/template", c.marker);
    const KnowledgeBase kb(temp.path(), KBTemplate::personal);
    // Opening with `personal` does not replace a marker that is already there, even an empty or
    // unknown one, so the section then has no template.
    EXPECT_EQ(kb.sectionTemplate(), c.found) << c.marker;
    EXPECT_EQ(readText(temp / ".sundrelane/template"), c.marker);
  }
}

TEST(KnowledgeBase, RefusesToOpenWhereAStarterFolderIsAFile) {
  TempDir temp;
  writeText(temp / "people", "not a folder");
  EXPECT_THROW(KnowledgeBase(temp.path(), KBTemplate::personal), FileWriteError);
  EXPECT_EQ(readText(temp / "people"), "not a folder");
}

TEST(KnowledgeBase, RefusesToOpenWhereTheRootIsAFile) {
  TempDir temp;
  writeText(temp / "file", "x");
  EXPECT_THROW(KnowledgeBase(temp / "file"), FileWriteError);
  // Here the file stands where a parent folder would have to be.
  EXPECT_THROW(KnowledgeBase(temp / "file/below"), FileWriteError);
}

TEST(KnowledgeBase, TellsEmptyFolders) {
  TempDir temp;
  EXPECT_TRUE(KnowledgeBase::isEmptyFolder(temp.path()));
  // Hidden names, the section's own .sundrelane folder among them, do not count as content, and a
  // missing folder counts as empty.
  writeText(temp / ".hidden", "x");
  fs::create_directory(temp / ".sundrelane");
  EXPECT_TRUE(KnowledgeBase::isEmptyFolder(temp.path()));
  EXPECT_TRUE(KnowledgeBase::isEmptyFolder(temp / "missing"));
  writeText(temp / "visible.txt", "x");
  EXPECT_FALSE(KnowledgeBase::isEmptyFolder(temp.path()));
}

TEST(KnowledgeBase, ReadsPagesAndUsesTheSlugWithoutFrontMatter) {
  TempDir temp;
  const KnowledgeBase kb(temp.path());
  writeText(temp / "projects/plan.md", pageText("The Plan", "Dig."));
  writeText(temp / "plain.md", "no header\r\n");
  EXPECT_EQ(kb.read(id("projects/plan")).title, "The Plan");
  // Without front matter the title is the last part of the location, and the body keeps its bytes,
  // "\r\n" included.
  const Page plain = kb.read(id("plain"));
  EXPECT_EQ(plain.title, "plain");
  EXPECT_EQ(plain.body, "no header\r\n");
}

TEST(KnowledgeBase, ReportsPagesThatCannotBeRead) {
  TempDir temp;
  const KnowledgeBase kb(temp.path());
  // A lone 0xE9 is Latin-1 and not valid UTF-8. The pipe matters too: opening one for reading
  // normally waits for a writer, so a read that did not look at the file type first could hang the
  // test.
  writeText(temp / "latin1.md", "caf\xe9");
  fs::create_directories(temp / "folder.md");
  ::mkfifo((temp / "pipe.md").c_str(), 0600);
  writeText(temp / "huge.md", "");
  fs::resize_file(temp / "huge.md", std::uintmax_t{4} << 40);  // sparse: the size costs no disk
  for (const char* path : {"missing", "latin1", "folder", "pipe", "huge", "a/b/missing"})
    EXPECT_EQ(
        [&]() -> std::optional<KBError> {
          // Turning the exception into an optional makes a read that wrongly succeeds show up as
          // an absent error, with the path beside it.
          try {
            kb.read(id(path));
          } catch (const KBError& error) {
            return error;
          }
          return std::nullopt;
        }(),
        KBError::pageNotFound(path))
        << path;
}

TEST(KnowledgeBase, RefusesLocationsOutsideTheSection) {
  TempDir temp;
  // A readable page really lies outside the section, so a read that followed ".." would succeed
  // and be noticed.
  writeText(temp / "x.md", pageText("Outside", "secret"));
  const KnowledgeBase kb(temp / "section");
  struct Case {
    PageID location;
    std::string payload;
  };
  // These are built from components directly. The second starts inside the section and climbs out,
  // and the third goes out, back in and out again.
  const std::vector<Case> cases = {
      {PageID{{"..", "x"}}, "../x"},
      {PageID{{"a", "..", "..", "x"}}, "a/../../x"},
      {PageID{{"..", "section", "..", "x"}}, "../section/../x"},
  };
  for (const Case& c : cases) {
    try {
      kb.read(c.location);
      ADD_FAILURE() << c.payload;
    } catch (const KBError& error) {
      EXPECT_EQ(error, KBError::invalidPageID(c.payload));
    }
    EXPECT_FALSE(kb.exists(c.location)) << c.payload;
    EXPECT_EQ(kb.location(c.location), std::nullopt) << c.payload;
  }
}

TEST(KnowledgeBase, LocatesPagesAndTellsWhetherTheyExist) {
  TempDir temp;
  const KnowledgeBase kb(temp.path());
  writeText(temp / "a/b.md", "x");
  EXPECT_EQ(kb.location(id("a/b")), temp / "a/b.md");
  // The page's folder does not exist either; a location is still given, so only exists() tells
  // whether there is a page.
  EXPECT_EQ(kb.location(id("new/page")), temp / "new/page.md");
  EXPECT_TRUE(kb.exists(id("a/b")));
  EXPECT_FALSE(kb.exists(id("a/c")));
  EXPECT_FALSE(kb.exists(id("z/c")));
  // A decoded location with a leading empty component still names a file below the folder.
  EXPECT_EQ(kb.location(PageID{{"", "a", "b"}}), temp / "a/b.md");
}

TEST(KnowledgeBase, ListsValidPageNamesSorted) {
  TempDir temp;
  const KnowledgeBase kb(temp.path());
  for (const char* name : {"b.md", "a/c.md", "a-b.md", "Z.md", ".hidden.md", "notes.txt", "x.MD", "a/.d.md",
                           ".dot/e.md", "p/q/r/s.md", "p/q/r/s/t.md", "a b.md", "0.md"})
    writeText(temp / name, "x");
  // "a-b" comes before "a/c" because '-' sorts below '/'. Left out are hidden names, capitals,
  // spaces, other extensions, the upper-case .MD and the path of five parts, while four parts are
  // still listed.
  EXPECT_EQ(paths(kb.list()), (std::vector<std::string>{"0", "a-b", "a/c", "b", "p/q/r/s"}));
}

TEST(KnowledgeBase, ListIsEmptyWhenTheFolderIsGone) {
  TempDir temp;
  KnowledgeBase kb(temp / "section");
  writeText(temp / "section/a.md", "x");
  // The section is open when its folder vanishes; listing and scanning must then give nothing
  // instead of throwing.
  fs::remove_all(temp / "section");
  EXPECT_TRUE(kb.list().empty());
  EXPECT_TRUE(kb.scan().pages.empty());
}

TEST(KnowledgeBase, SearchesTitlesAndBodiesIgnoringCase) {
  TempDir temp;
  const KnowledgeBase kb(temp.path());
  writeText(temp / "garden.md", pageText("Garden", "We plan the beds."));
  writeText(temp / "work/q3.md", pageText("Q3 PLAN", "Numbers."));
  writeText(temp / "other.md", pageText("Other", "Nothing here."));
  // The word is there, but the file is not valid UTF-8, so the search passes over it.
  writeText(temp / "bad.md", "plan \xff");
  struct Case {
    std::string term;
    std::vector<std::string> found;
  };
  // The term is trimmed first, and a blank one finds no page rather than every page.
  const std::vector<Case> cases = {
      {"Plan", {"garden", "work/q3"}},
      {"  plan\n", {"garden", "work/q3"}},
      {"  ", {}},
      {"", {}},
      {"numbers.", {"work/q3"}},
      {"absent", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(paths(kb.pagesContaining(c.term)), c.found) << c.term;
}

TEST(KnowledgeBase, FindsBacklinksBySlugFromAnyFolder) {
  TempDir temp;
  KnowledgeBase kb(temp.path());
  writeText(temp / "x/plan.md", pageText("Plan", "Links to [[Plan]] itself."));
  writeText(temp / "a.md", pageText("A", "See [[Plan]]."));
  // Only the last part of the target counts: the folder "other" does not exist, and the heading
  // and label are ignored. "planning" below shows that a partial match is not enough, and the
  // page's link to itself is not reported.
  writeText(temp / "y/b.md", pageText("B", "See [[other/plan#top|here]]."));
  writeText(temp / "c.md", pageText("C", "See [[planning]]."));
  writeText(temp / "y/plan.md", pageText("Other plan", "[[a]]"));
  EXPECT_EQ(paths(kb.backlinks(id("x/plan"))), (std::vector<std::string>{"a", "y/b"}));
  EXPECT_EQ(paths(kb.backlinks(id("a"))), (std::vector<std::string>{"y/plan"}));
}

TEST(KnowledgeBase, SummarisesReadablePagesInListOrder) {
  TempDir temp;
  const KnowledgeBase kb(temp.path());
  writeText(temp / "b.md", pageText("Bee", "x"));
  writeText(temp / "a/c.md", "no header");
  // Not valid UTF-8, so this page is missing from the two summaries expected below.
  writeText(temp / "a-b.md", "\xfe\xff");
  const std::vector<PageSummary> summaries = kb.summaries();
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(summaries[0], (PageSummary{id("a/c"), "c", Date{}}));
  EXPECT_EQ(summaries[1], (PageSummary{id("b"), "Bee", Date{}}));
  EXPECT_EQ(summaries[0].folder(), "a");
  EXPECT_EQ(summaries[1].folder(), std::nullopt);
}

TEST(KnowledgeBase, ListsUnusableNamesUpToALimit) {
  TempDir temp;
  const KnowledgeBase kb(temp.path());
  for (const char* name : {"Good Name.md", "a/B.md", "x_y.md", "fine.md", "note.MD", "c.txt", "Bad.MD"})
    writeText(temp / name, "x");
  // The name decides: Bad.MD is listed for its capital, while note.MD has the same extension and
  // is not. c.txt is no page file at all.
  EXPECT_EQ(kb.unreadableFiles(10), (std::vector<std::string>{"Bad.MD", "Good Name.md", "a/B.md", "x_y.md"}));
  // Which two names come back is left open; only their number and order are fixed. A limit of 0
  // still gives one name.
  const std::vector<std::string> two = kb.unreadableFiles(2);
  EXPECT_EQ(two.size(), 2u);
  EXPECT_TRUE(std::is_sorted(two.begin(), two.end()));
  EXPECT_EQ(kb.unreadableFiles(0).size(), 1u);
}

TEST(KnowledgeBase, ServesCallersFromManyThreadsOneAtATime) {
  TempDir temp;
  KnowledgeBase kb(temp.path());
  // Page i goes into folder f(i % 4), so p1 lies in f1, where the threads read it.
  for (int i = 0; i < 40; ++i) writeText(temp / ("f" + std::to_string(i % 4)) / ("p" + std::to_string(i) + ".md"), "x");
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int round = 0; round < 25; ++round) {
        // Threads only count mismatches in an atomic, and the total is checked once all of them
        // have been joined.
        if (kb.scan().pages.size() != 40) ++wrong;
        if (kb.list().size() != 40) ++wrong;
        if (kb.read(id("f1/p1")).title != "p1") ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace

}  // namespace knowledge_base_tests
