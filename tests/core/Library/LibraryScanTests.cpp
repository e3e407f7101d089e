/*
 * Checks KnowledgeBase::scan(): which files become pages, which are reported as skipped, and when
 * an entry comes from the cache instead of the disk. The usual path is to write files, scan,
 * change something and scan again with the same store; pagesRead then tells new reads from cached
 * entries. Since a store keeps its cache and its watch between scans, the order of steps within a
 * test matters. The larger tests compare the result with that of a second store without a cache,
 * or with pages read one by one. Tests that depend on folder watching are skipped where the system
 * doesn't offer it.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Library/KBError.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/LibraryScan.hpp"
#include "Library/SafeFileWrite.hpp"
#include "Platform/Files.hpp"
#include "core/Library/LibraryTestSupport.hpp"
#include "support/TempDir.hpp"

namespace library_scan_tests {

using namespace sundrelane;
using namespace orvik::test::library;
using orvik::test::TempDir;

namespace {

// The dates are fixed, so equal arguments give byte-identical files. Serializing ends the body
// with a line break, which is why "Buzz." is read back as "Buzz.\n".
std::string pageText(std::string_view title, std::vector<std::string> tags = {}, std::string_view body = "Body.") {
  return Page{std::string(title), std::move(tags), parseISO8601("2026-03-14T09:26:53Z").value(),
              parseISO8601("2026-03-15T18:02:11Z").value(), std::string(body)}
      .serialized();
}

// Tries to open an inotify instance and closes it again, so no descriptor is left open. It tells
// whether an instance can be had, not whether each later watch will succeed.
bool canWatchFolders() {
  const int probe = ::inotify_init1(IN_CLOEXEC);
  if (probe >= 0) ::close(probe);
  return probe >= 0;
}

// Keeps the scan's own order, so comparing the result with a list checks the sorting too.
std::vector<std::string> pagePaths(const LibraryScan& scan) {
  std::vector<std::string> list;
  for (const auto& entry : scan.pages) list.push_back(entry->summary.pageID.path());
  return list;
}

TEST(SkippedFile, HasRawValuesAndExplanations) {
  using Reason = SkippedFile::Reason;
  struct Case {
    Reason reason;
    std::string raw;
    std::string explanation;
  };
  const std::vector<Case> cases = {
      {Reason::nameNotAllowed, "nameNotAllowed",
       "Its name has capitals, spaces or other characters. Rename it with lowercase letters, numbers and dashes."},
      {Reason::symbolicLink, "symbolicLink",
       "It is a link to somewhere else. Orvik does not follow links out of your Library."},
      {Reason::unreadable, "unreadable", "Orvik could not open it, or it is not plain UTF-8 text."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rawValue(c.reason), c.raw);
    EXPECT_EQ(skippedReasonFromRawValue(c.raw), c.reason);
    EXPECT_EQ(explanation(c.reason), c.explanation);
  }
  // Raw values are matched with their exact capitals, and an unknown one gives nullopt instead of
  // a default reason.
  EXPECT_EQ(skippedReasonFromRawValue("Unreadable"), std::nullopt);
}

TEST(LibraryScan, ReadsEveryPageOnceThenServesTheCache) {
  TempDir temp;
  KnowledgeBase kb(temp.path());
  writeText(temp / "b.md", pageText("Bee", {"x", "y"}, "Buzz."));
  writeText(temp / "a/c.md", pageText("Sea"));
  writeText(temp / "a-b.md", "no front matter");

  const LibraryScan first = kb.scan();
  EXPECT_EQ(first.pagesRead, 3);
  // A dash sorts before a slash, so a-b comes before a/c. The lookups by position below rely on
  // this order.
  EXPECT_EQ(pagePaths(first), (std::vector<std::string>{"a-b", "a/c", "b"}));
  EXPECT_TRUE(first.skipped.empty());
  const PageSearchEntry& bee = *first.pages[2];
  EXPECT_EQ(bee.summary.title, "Bee");
  EXPECT_EQ(bee.summary.updated, parseISO8601("2026-03-15T18:02:11Z"));
  EXPECT_EQ(bee.tags, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(bee, *PageSearchEntry::make(bee.summary, bee.tags, "Buzz.\n"));
  EXPECT_EQ(kb.readBody(bee.summary.pageID), "Buzz.\n");
  // Without front matter or a heading the title falls back to the file's name.
  EXPECT_EQ(first.pages[0]->summary.title, "a-b");
  EXPECT_EQ(first.summaries(), kb.summaries());

  const LibraryScan second = kb.scan();
  EXPECT_EQ(second.pagesRead, 0);
  // Shared pointers compare by address, so equality here means the same objects and not just equal
  // contents.
  EXPECT_EQ(second.pages, first.pages);  // the very entries of the first scan, shared
  // Equality is allowed because two quick scans may get the same clock reading.
  EXPECT_GE(second.scannedAt, first.scannedAt);
}

TEST(LibraryScan, RereadsAPageWrittenThroughTheStoreFolder) {
  TempDir temp;
  KnowledgeBase kb(temp.path());
  writeText(temp / "a.md", pageText("Old"));
  writeText(temp / "b.md", pageText("Other"));
  kb.scan();
  SafeFileWrite::write(pageText("New"), temp.path(), {"a.md"});
  const LibraryScan scan = kb.scan();
  // b.md was not touched and comes from the cache, so one read is enough.
  EXPECT_EQ(scan.pagesRead, 1);
  EXPECT_EQ(scan.pages[0]->summary.title, "New");
}

TEST(LibraryScan, ComparesModificationTimesToTheNanosecond) {
  struct Step {
    const char* what;
    const char* written;    // the title written to the page
    long nanoseconds;       // the file's modification time after the write, within one second
    int pagesRead;          // what the next scan reads
    const char* scanned;    // and the title it reports
  };
  // Where the folders can be watched the kernel reports the write; elsewhere only the time tells.
  const bool watched = canWatchFolders();
  // The three titles have the same length, so the file size never gives the change away. In the
  // third row the time stays at 101: without a watch the scan keeps the cached "New" and reads
  // nothing, with one it reads "Neu". The last row goes back from 101 to 99, so a time has to
  // count as changed when it differs, not just when it is later.
  const std::vector<Step> steps = {
      {"first scan", "Old", 100, 1, "Old"},
      {"same size and second, one nanosecond later", "New", 101, 1, "New"},
      {"content changed but the time put back exactly", "Neu", 101, watched ? 1 : 0, watched ? "Neu" : "New"},
      {"an earlier time is a change too", "Neu", 99, 1, "Neu"},
  };
  TempDir temp;
  KnowledgeBase kb(temp.path());
  for (const Step& step : steps) {
    writeText(temp / "a.md", pageText(step.written));
    // Set after the write, because writing gives the file the current time.
    setModificationTime(temp / "a.md", {1'700'000'000, step.nanoseconds});
    const LibraryScan scan = kb.scan();
    EXPECT_EQ(scan.pagesRead, step.pagesRead) << step.what;
    EXPECT_EQ(scan.pages.at(0)->summary.title, step.scanned) << step.what;
  }
}

TEST(LibraryScan, ForgetsDeletedPages) {
  TempDir temp;
  KnowledgeBase kb(temp.path());
  writeText(temp / "a.md", pageText("A"));
  writeText(temp / "b.md", pageText("B"));
  kb.scan();
  // Time and text are saved before the deletion, so that the file can come back exactly as the
  // cache knew it.
  const struct timespec when = modificationTime(temp / "a.md");
  const std::string text = readText(temp / "a.md");
  fs::remove(temp / "a.md");

  LibraryScan scan = kb.scan();
  EXPECT_EQ(pagePaths(scan), (std::vector<std::string>{"b"}));
  // A deletion needs no reading, and b is still served from the cache.
  EXPECT_EQ(scan.pagesRead, 0);

  // Back with the very same time: its cache entry is gone, so it is read again.
  writeText(temp / "a.md", text);
  setModificationTime(temp / "a.md", when);
  scan = kb.scan();
  EXPECT_EQ(pagePaths(scan), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(scan.pagesRead, 1);
}

TEST(LibraryScan, ForgetsAPageThatBecameUnreadable) {
  TempDir temp;
  KnowledgeBase kb(temp.path());
  writeText(temp / "a.md", pageText("A"));
  const struct timespec when = modificationTime(temp / "a.md");
  kb.scan();
  // The byte 0xff occurs nowhere in valid UTF-8, so the file can't be taken as text.
  writeText(temp / "a.md", "\xff");
  // Five seconds later than the first time, so the change shows however coarse the file system's
  // clock is.
  setModificationTime(temp / "a.md", {when.tv_sec + 5, 0});
  LibraryScan scan = kb.scan();
  EXPECT_TRUE(scan.pages.empty());
  EXPECT_EQ(scan.skipped, (std::vector<SkippedFile>{{"a.md", SkippedFile::Reason::unreadable}}));

  writeText(temp / "a.md", pageText("A"));
  setModificationTime(temp / "a.md", when);
  scan = kb.scan();
  // The file again has its first text and time. If the failed scan had left the old entry in the
  // cache, this count would be 0.
  EXPECT_EQ(scan.pagesRead, 1);
}

// A sparse file reports terabytes: it is refused from its size, never loaded, and every reader goes on.
TEST(LibraryScan, SkipsAPageTooLargeToReadAsUnreadable) {
  TempDir temp;
  KnowledgeBase kb(temp.path());
  writeText(temp / "a.md", pageText("A", {}, "Body with [[a]]."));
  writeText(temp / "huge.md", "");
  // 4 << 40 bytes are 4 TiB. Extending the file this way sets its size without writing that much
  // data.
  fs::resize_file(temp / "huge.md", std::uintmax_t{4} << 40);

  const LibraryScan scan = kb.scan();
  EXPECT_EQ(pagePaths(scan), (std::vector<std::string>{"a"}));
  EXPECT_EQ(scan.skipped, (std::vector<SkippedFile>{{"huge.md", SkippedFile::Reason::unreadable}}));
  EXPECT_EQ(kb.summaries().size(), 1u);
  // The search ignores case: "body" finds the page that begins with "Body".
  EXPECT_EQ(kb.pagesContaining("body"), (std::set<PageID>{PageID::fromPath("a")}));
  // The page links to itself, and that does not count as a backlink.
  EXPECT_TRUE(kb.backlinks(PageID::fromPath("a")).empty());
}

TEST(LibraryScan, ReportsEachPageLikeFileItCannotUse) {
  using Reason = SkippedFile::Reason;
  TempDir temp;
  TempDir outside;
  writeText(outside / "target.md", pageText("Outside"));
  KnowledgeBase kb(temp.path());
  writeText(temp / "Notes/To Do.md", "x");
  writeText(temp / "a/b/c/d/e.md", "x");
  writeText(temp / "x.MD", pageText("Upper"));
  writeText(temp / "y.Md", "x");
  writeText(temp / "x.txt", "x");
  writeText(temp / ".draft.md", "x");
  writeText(temp / ".hidden/z.md", "x");
  writeText(temp / "latin.md", "caf\xe9");
  writeText(temp / "trip.md/day-one.md", "x");
  writeText(temp / "fine.md", pageText("Fine"));
  writeText(temp / "a.b.md", "x");
  fs::create_symlink(outside / "target.md", temp / "link.md");
  // The name is not allowed either, but being a link is the reason that gets reported.
  fs::create_symlink(outside / "target.md", temp / "Link Name.md");
  // The target does not exist, so the link has to be recognised without opening what it points at.
  fs::create_symlink(outside / "missing", temp / "dangling.md");
  fs::create_directory_symlink(outside.path(), temp / "linked-folder");

  const LibraryScan scan = kb.scan();
  EXPECT_EQ(pagePaths(scan), (std::vector<std::string>{"fine"}));
  // Ordered by bytes, so capitals come first and "a.b.md" stands before "a/b/c/d/e.md". The folder
  // trip.md is reported for its page-like name, and the page inside it again for its path. Hidden
  // files, what lies in hidden folders, other endings such as .txt and the plainly named folder
  // link are passed over without a report.
  EXPECT_EQ(scan.skipped, (std::vector<SkippedFile>{
                              {"Link Name.md", Reason::symbolicLink},
                              {"Notes/To Do.md", Reason::nameNotAllowed},
                              {"a.b.md", Reason::nameNotAllowed},
                              {"a/b/c/d/e.md", Reason::nameNotAllowed},
                              {"dangling.md", Reason::symbolicLink},
                              {"latin.md", Reason::unreadable},
                              {"link.md", Reason::symbolicLink},
                              {"trip.md", Reason::unreadable},
                              {"trip.md/day-one.md", Reason::nameNotAllowed},
                              {"x.MD", Reason::nameNotAllowed},
                              {"y.Md", Reason::nameNotAllowed},
                          }));
  // Just fine.md counts: the failed attempt at latin.md is not included in the number of pages
  // read.
  EXPECT_EQ(scan.pagesRead, 1);
}

TEST(LibraryScan, OrdersPagesByPathCodePoints) {
  TempDir temp;
  KnowledgeBase kb(temp.path());
  for (const char* name : {"b.md", "a/c.md", "a-b.md", "a0.md", "a.md", "a/a/a.md"}) writeText(temp / name, "x");
  // In code points a dash comes before a slash, and a slash before the digit 0. The .md ending
  // takes no part: with it, a-b.md would come before a.md, because a dash also sorts before a dot.
  EXPECT_EQ(pagePaths(kb.scan()), (std::vector<std::string>{"a", "a-b", "a/a/a", "a/c", "a0", "b"}));
}

// Large enough that the rescan checks its pages on several threads and in more than one batch of folders;
// every kind of change must come out as a fresh store, reading every page, sees it.
TEST(LibraryScan, RescansALargeSectionAsAFreshScanSeesIt) {
  constexpr int pageCount = 3000;
  constexpr int folderCount = 70;
  TempDir temp;
  KnowledgeBase kb(temp.path());
  // Spreads the pages evenly over the folders: page 71 goes to topic-1, as 71 % 70 is 1.
  const auto relativePath = [&](int i) {
    return "topic-" + std::to_string(i % folderCount) + "/page-" + std::to_string(i);
  };
  const auto pagePath = [&](int i) { return temp / (relativePath(i) + ".md"); };
  for (int i = 0; i < pageCount; ++i) writeText(pagePath(i), pageText("Page " + std::to_string(i)));
  ASSERT_EQ(kb.scan().pagesRead, pageCount);

  struct Change {
    int every;
    const char* what;
    int read;  // how many of these pages the rescan reads (and uses)
  };
  // The divisors are primes and the smallest product of two, 97 * 101 = 9797, is beyond the last
  // page, so no page falls under two changes. Of the pages 1 to 2999, 30 are edited, 29 deleted,
  // 29 made unreadable and 28 turned into links.
  const std::vector<Change> changes = {{97, "edited", 1}, {101, "deleted", 0}, {103, "not UTF-8", 0}, {107, "link", 0}};
  int expectedReads = 0;
  // Page 0 is divisible by each of the numbers, so the loop starts at 1 and leaves it alone. It
  // also has to stay a real file because the links made below point to it.
  std::vector<std::string> expectedPaths = {relativePath(0)};  // what any scan gives, worked out here
  std::vector<SkippedFile> expectedSkips;
  for (int i = 1; i < pageCount; ++i) {
    const fs::path path = pagePath(i);
    bool changed = false;
    for (const Change& change : changes) {
      if (i % change.every != 0) continue;
      changed = true;
      expectedReads += change.read;
      const std::string what = change.what;
      if (what == "edited") expectedPaths.push_back(relativePath(i));
      if (what == "not UTF-8") expectedSkips.push_back({relativePath(i) + ".md", SkippedFile::Reason::unreadable});
      if (what == "link") expectedSkips.push_back({relativePath(i) + ".md", SkippedFile::Reason::symbolicLink});
      if (what == "deleted") {
        fs::remove(path);
      } else if (what == "link") {
        fs::remove(path);
        fs::create_symlink(pagePath(0), path);
      } else {
        writeText(path, what == "edited" ? pageText("Edited " + std::to_string(i)) : "\xff");
        setModificationTime(path, {1'600'000'000, i});  // unlike any time the first writes got
      }
      break;
    }
    if (!changed) expectedPaths.push_back(relativePath(i));
  }
  // Five pages that the cache has never seen, each costing one read. With the 30 edited ones the
  // rescan should read 35.
  for (int i = pageCount; i < pageCount + 5; ++i, ++expectedReads) {
    writeText(pagePath(i), pageText("New"));
    expectedPaths.push_back(relativePath(i));
  }
  // Pages are sorted by path without the ending and skipped files by path with it, as a scan gives
  // them.
  std::sort(expectedPaths.begin(), expectedPaths.end());
  std::sort(expectedSkips.begin(), expectedSkips.end(),
            [](const SkippedFile& a, const SkippedFile& b) { return a.path < b.path; });

  const LibraryScan rescan = kb.scan();
  KnowledgeBase fresh(temp.path());
  LibraryScan expected = fresh.scan();
  EXPECT_EQ(rescan.pagesRead, expectedReads);
  // The fresh store reads every page and scans later, so these two fields differ by nature. They
  // are copied over to let the comparison cover pages and skipped files alone.
  expected.pagesRead = rescan.pagesRead;
  expected.scannedAt = rescan.scannedAt;
  EXPECT_EQ(rescan, expected);
  // Checks against the list worked out above as well, since two scans could agree with each other
  // and both be wrong.
  EXPECT_EQ(pagePaths(expected), expectedPaths);
  EXPECT_EQ(expected.skipped, expectedSkips);

  const LibraryScan unchanged = kb.scan();
  EXPECT_EQ(unchanged.pagesRead, 0);
  EXPECT_EQ(unchanged.pages, rescan.pages);  // the very entries, in the same order
}

// A cold scan reads and parses its pages on several threads; what it gives must be what reading each page
// alone gives, one after another, over a section with links, pages titled by front matter or by a first
// heading or by nothing, Windows line ends, text beyond ASCII, and files that are no pages.
TEST(LibraryScan, AColdScanGivesWhatReadingEachPageAloneGives) {
  TempDir temp;
  // The number picks both place and form: multiples of 3 go to the top folder, the others to a
  // topic folder, and i % 6 picks the kind of text. Page 1 becomes topic-1/page-1.md with a
  // heading and a link to page-7. As 7 and 400 share no factor, each page links to a different
  // number.
  const auto write = [&](int i) {
    const std::string folder = i % 3 == 0 ? "" : "topic-" + std::to_string(i % 7) + "/";
    const std::string path = folder + "page-" + std::to_string(i) + ".md";
    const std::string link = "[[page-" + std::to_string((i * 7) % 400) + "]]";
    switch (i % 6) {
      case 0: writeText(temp / path, pageText("Page " + std::to_string(i), {"t" + std::to_string(i % 4)}, "See " + link)); break;
      case 1: writeText(temp / path, "# Heading " + std::to_string(i) + "\n\nBody " + link + "\n"); break;
      // Puts an accented letter inside a link and a combining accent right after its closing
      // brackets, where splitting text by bytes or by characters could give different results.
      case 2: writeText(temp / path, "No heading, only " + link + " and [[caf\u00E9|x]]\u0301."); break;
      case 3: writeText(temp / path, "---\r\ntitle: Crlf " + std::to_string(i) + "\r\n---\r\n" + link + "\r\n"); break;
      case 4: writeText(temp / path, ""); break;
      // The front matter is never closed and its list is broken. The test doesn't say what should
      // come of it, just that both ways of reading agree.
      default: writeText(temp / path, "---\ntitle: [unclosed\n" + link); break;
    }
  };
  for (int i = 0; i < 400; ++i) write(i);
  writeText(temp / "topic-1/not utf8.md", "\xff");
  writeText(temp / "topic-1/page-bad.md", "caf\xe9");
  writeText(temp / "topic-2/Capital.MD", "x");
  writeText(temp / ".hidden/page-1.md", "x");
  writeText(temp / "topic-3/notes.txt", "x");
  // The folder topic-4 exists by now, because page 4 was written there.
  fs::create_symlink(temp / "page-0.md", temp / "topic-4/linked.md");

  KnowledgeBase kb(temp.path());
  const LibraryScan scan = kb.scan();
  // Copied so that time, count and skipped files match from the start; the comparison then rests
  // on the pages, which are cleared and filled again one at a time.
  LibraryScan oneByOne = scan;
  oneByOne.pages.clear();
  for (const PageID& id : kb.list()) {
    // A page that read() refuses is left out here, just as the scan keeps it out of its pages.
    try {
      Page page = kb.read(id);
      oneByOne.pages.push_back(PageSearchEntry::make({id, std::move(page.title), page.updated}, std::move(page.tags), page.body));
    } catch (const KBError&) {
    }
  }
  EXPECT_EQ(scan, oneByOne);
  // Each usable page is read once, so a page read twice on different threads would raise the
  // count.
  EXPECT_EQ(scan.pagesRead, static_cast<int>(oneByOne.pages.size()));
  EXPECT_EQ(scan.skipped, (std::vector<SkippedFile>{{"topic-1/not utf8.md", SkippedFile::Reason::nameNotAllowed},
                                                     {"topic-1/page-bad.md", SkippedFile::Reason::unreadable},
                                                     {"topic-2/Capital.MD", SkippedFile::Reason::nameNotAllowed},
                                                     {"topic-4/linked.md", SkippedFile::Reason::symbolicLink}}));
}

// The scan reads pages while it still lists folders, handing them over in batches and keeping a
// descriptor per folder for a while: every page must come out once, with its own text, whatever the
// section's shape.
TEST(LibraryScan, GivesEveryPageOnceWhateverTheSectionsShape) {
  struct Shape {
    const char* name;
    int pages;
    std::function<std::string(int)> path;  // of page i, without ".md"
  };
  const std::vector<Shape> shapes = {
      {"one large folder", 1100, [](int i) { return "page-" + std::to_string(i); }},
      {"many small folders", 400, [](int i) { return "f-" + std::to_string(i / 2) + "/page-" + std::to_string(i); }},
      {"nested folders between pages", 600,
       [](int i) {
         std::string path;
         // The depth goes from 0 to 3 with i % 4, and the folder names repeat after five. Page 7
         // gets three levels starting at 7 / 4 = 1, which gives d1/d2/d3/page-7; page 8 lies at
         // the top.
         for (int depth = 0; depth < i % 4; ++depth) path += "d" + std::to_string((i / 4 + depth) % 5) + "/";
         return path + "page-" + std::to_string(i);
       }},
  };
  for (const Shape& shape : shapes) {
    TempDir temp;
    std::vector<std::string> expected;
    for (int i = 0; i < shape.pages; ++i) {
      writeText(temp / (shape.path(i) + ".md"), pageText("Page " + std::to_string(i)));
      expected.push_back(shape.path(i));
    }
    // Sorted here because a scan gives pages in path order and not in the order of their numbers.
    std::sort(expected.begin(), expected.end());
    KnowledgeBase kb(temp.path());
    const LibraryScan scan = kb.scan();
    EXPECT_EQ(pagePaths(scan), expected) << shape.name;
    EXPECT_EQ(scan.pagesRead, shape.pages) << shape.name;
    for (const auto& entry : scan.pages) {
      const std::string& path = entry->summary.pageID.path();
      // The number after the last dash is the page's own, even when the folder's name has a dash
      // too: f-3/page-7 must have the title "Page 7". A text handed to the wrong path would show
      // here.
      EXPECT_EQ(entry->summary.title, "Page " + path.substr(path.rfind('-') + 1)) << shape.name << ": " << path;
    }
  }
}

// Between scans the section's folders are watched: a rescan with nothing changed reads nothing, and it
// sees what the modification times alone would miss (a page rewritten with its old time put back) and
// a page in a folder that was empty.
TEST(LibraryScan, AWatchedSectionRescansOnlyWhenSomethingChanged) {
  if (!canWatchFolders()) GTEST_SKIP() << "this system offers no folder watching";
  TempDir temp;
  KnowledgeBase kb(temp.path());
  writeText(temp / "a.md", pageText("A", {}, "First."));
  // Made before the first scan, so that the watch includes a folder in which no page has been
  // found yet.
  std::filesystem::create_directories(temp / "empty");
  ASSERT_EQ(kb.scan().pagesRead, 1);
  EXPECT_EQ(kb.scan().pagesRead, 0);

  // The old time is kept and put back after each rewrite, so the times can't reveal the changes to
  // a.md.
  const auto written = std::filesystem::last_write_time(temp / "a.md");
  writeText(temp / "a.md", pageText("A", {}, "Second."));
  std::filesystem::last_write_time(temp / "a.md", written);
  writeText(temp / "empty/b.md", pageText("B"));
  const LibraryScan scan = kb.scan();
  EXPECT_EQ(pagePaths(scan), (std::vector<std::string>{"a", "empty/b"}));
  ASSERT_EQ(scan.pages.size(), 2u);
  // The body is compared, not just the count, because a stale entry would have the same path and
  // title.
  EXPECT_EQ(*scan.pages[0], *PageSearchEntry::make(scan.pages[0]->summary, {}, "Second.\n"));
  const LibraryScan again = kb.scan();
  EXPECT_EQ(again.pagesRead, 0);
  EXPECT_EQ(again.pages, scan.pages);

  // Each rescan watches the folders anew: what changes after it is seen as well.
  for (const std::string body : {"Third.", "Fourth."}) {
    // The title stays "A" and the time is still that of the first write, so noticing the new body
    // depends on the watch.
    writeText(temp / "a.md", pageText("A", {}, body));
    std::filesystem::last_write_time(temp / "a.md", written);
    const LibraryScan later = kb.scan();
    ASSERT_EQ(later.pages.size(), 2u) << body;
    EXPECT_EQ(*later.pages[0], *PageSearchEntry::make(later.pages[0]->summary, {}, body + "\n"));
    // A second scan with nothing changed in between shows that the reported change has been used
    // up and is not read again.
    EXPECT_EQ(kb.scan().pagesRead, 0) << body;
  }
}

// A rescan after the watch reported changes reads only the entries it names, unless a folder changed: in
// every case it must give what a whole scan of the section by a fresh store gives, the backlinks
// included, reading only the pages that changed. The steps follow each other on one section.
TEST(LibraryScan, ARescanOfWhatTheWatchReportedGivesWhatAWholeScanGives) {
  if (!canWatchFolders()) GTEST_SKIP() << "this system offers no folder watching";
  TempDir temp;
  // The links form a ring over pages 0 to 5: page 5 links to page-0. Higher numbers join in, so
  // page 9 links to page-4 because 10 % 6 is 4.
  const auto page = [](int i, std::string_view extra = "") {
    return pageText("Page " + std::to_string(i), {}, "See [[page-" + std::to_string((i + 1) % 6) + "]]" + std::string(extra));
  };
  // Even numbers lie at the top and odd ones in topic, so the changes below touch both levels.
  for (int i = 0; i < 6; ++i) writeText(temp / (i % 2 == 0 ? "" : "topic/") / ("page-" + std::to_string(i) + ".md"), page(i));
  writeText(temp / "other/page-9.md", page(9));
  KnowledgeBase kb(temp.path());
  ASSERT_EQ(kb.scan().pagesRead, 7);
  kb.backlinks(PageID::fromPath("page-1"));  // the link index is kept from here on

  TempDir outside;
  // The titles "Page 20" and "Page 21" exist just outside the section, so finding one in a scan
  // shows that a link was followed.
  writeText(outside / "page-20.md", page(20));
  writeText(outside / "deep/page-21.md", page(21));
  // Carries the prefix of the store's own temporary files, which marks it as a leftover that a
  // scan may remove.
  const fs::path stale = temp / "topic" / (std::string(Files::temporaryPrefix) + "left-behind");
  struct Step {
    const char* name;
    std::function<void()> change;
    int reads;
  };
  // Later steps use what earlier ones left behind: page-33 comes from a rename and is deleted
  // further down, and the moved folder was once other. Reordering or removing a step therefore
  // breaks the ones after it. A rename or a move costs one read for each page concerned, because
  // the cache knows a page by its path.
  const std::vector<Step> steps = {
      {"a page edited", [&] { writeText(temp / "page-0.md", page(0, " and more.")); }, 1},
      {"a page edited, its time put back",
       [&] {
         // With the old time put back, the change is known from the watch alone.
         const struct timespec before = modificationTime(temp / "topic/page-1.md");
         writeText(temp / "topic/page-1.md", page(1, " changed"));
         setModificationTime(temp / "topic/page-1.md", before);
       },
       1},
      {"a page added", [&] { writeText(temp / "topic/page-7.md", page(7)); }, 1},
      {"a page deleted", [&] { fs::remove(temp / "page-2.md"); }, 0},
      {"a page renamed", [&] { fs::rename(temp / "topic/page-3.md", temp / "topic/page-33.md"); }, 1},
      {"a page turned into a link", [&] {
         // The name has to be free before a link can be created there. No read is expected,
         // because the link is reported and not opened.
         fs::remove(temp / "page-4.md");
         fs::create_symlink(temp / "page-0.md", temp / "page-4.md");
       }, 0},
      {"a link turned back into a page", [&] {
         fs::remove(temp / "page-4.md");
         writeText(temp / "page-4.md", page(4));
       }, 1},
      {"a page made unreadable", [&] { writeText(temp / "topic/page-5.md", "caf\xe9"); }, 0},
      {"an unreadable page mended", [&] { writeText(temp / "topic/page-5.md", page(5)); }, 1},
      {"files with names not allowed", [&] {
         // The file holds a good page under a bad name. The next step renames it, and then its
         // text is read for the first time.
         writeText(temp / "topic/Bad Name.md", page(8));
         writeText(temp / "shout.MD", page(8));
       }, 0},
      {"a name not allowed renamed to one allowed", [&] { fs::rename(temp / "topic/Bad Name.md", temp / "topic/page-8.md"); }, 1},
      {"a file that is no page, and a hidden page", [&] {
         writeText(temp / "topic/notes.txt", "x");
         writeText(temp / ".hidden.md", page(8));
       }, 0},
      {"a write cut short left its temporary file", [&] { writeText(stale, "half"); }, 0},
      {"a page written by the store", [&] { kb.write(pageOf("Written", "To [[page-1]]"), PageID::fromPath("topic/written")); }, 1},
      {"a folder made with a page", [&] { writeText(temp / "fresh/page-10.md", page(10)); }, 1},
      {"a page turned into a folder", [&] {
         // The page is removed first because a file and a folder can't share the name. What
         // remains is reported as skipped, hence no read.
         fs::remove(temp / "topic/page-7.md");
         writeText(temp / "topic/page-7.md/page-11.md", page(11));
       }, 0},  // neither the folder nor what it holds is a page
      {"a folder renamed", [&] { fs::rename(temp / "other", temp / "moved"); }, 1},
      {"a folder removed", [&] { fs::remove_all(temp / "fresh"); }, 0},
      {"a page moved to another folder", [&] { fs::rename(temp / "topic/page-1.md", temp / "moved/page-1.md"); }, 1},
      {"several at once", [&] {
         // One read for the edited page and one for the new one; the deletion adds none.
         writeText(temp / "page-0.md", page(0, " again"));
         fs::remove(temp / "topic/page-33.md");
         writeText(temp / "moved/page-12.md", page(12));
       }, 2},
      // Neither is followed out of the section.
      {"a link with a page's name to a folder outside", [&] { fs::create_directory_symlink(outside.path(), temp / "out.md"); }, 0},
      {"a folder moved out and replaced by a link to a folder outside", [&] {
         // The folder takes its pages with it out of the section, and the link takes over its
         // name. Cached entries for paths below moved must go, although the name still exists.
         fs::rename(temp / "moved", outside / "taken");
         fs::create_directory_symlink(outside.path(), temp / "moved");
       }, 0},
  };
  for (const Step& step : steps) {
    step.change();
    const LibraryScan rescan = kb.scan();
    EXPECT_EQ(rescan.pagesRead, step.reads) << step.name;
    // Checked before the fresh store scans, because that scan walks the whole section and would
    // remove the leftover by itself.
    EXPECT_FALSE(fs::exists(stale)) << step.name;  // removed as the walk removes it
    KnowledgeBase fresh(temp.path());
    LibraryScan expected = fresh.scan();
    // A fresh store reads everything and at a later time, so count and time are taken over before
    // comparing.
    expected.pagesRead = rescan.pagesRead;
    expected.scannedAt = rescan.scannedAt;
    EXPECT_EQ(rescan, expected) << step.name;
    for (const auto& entry : rescan.pages)
      EXPECT_TRUE(entry->summary.title != "Page 20" && entry->summary.title != "Page 21")
          << step.name << ": " << entry->summary.pageID;
    // Asks for all six targets, even those that a step has deleted or moved, since links to a
    // missing page must still agree between both stores.
    for (int i = 0; i < 6; ++i) {
      const PageID target = PageID::fromPath("page-" + std::to_string(i));
      EXPECT_EQ(kb.backlinks(target), fresh.backlinks(target)) << step.name << ": " << target;
    }
    // Nothing changed since the rescan, so nothing may be read. This also makes sure that the next
    // step's count contains its own changes alone.
    EXPECT_EQ(kb.scan().pagesRead, 0) << step.name;
  }
}

}  // namespace

}  // namespace library_scan_tests
