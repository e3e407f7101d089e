/*
 * Exercises writing, deleting, reverting and undoing pages on disk, together with the history that
 * keeps replaced texts. A change to an existing page stores the old file text as a version, which
 * a write also returns. AppliedChange carries that version to undo, and a change without one marks
 * a page that was new, so undo deletes it. Most tests use a section whose clock they set
 * themselves, which makes the written dates predictable. Refused operations are checked for their
 * error and for leaving files and history as they were.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Library/AppliedChange.hpp"
#include "Library/FolderHandle.hpp"
#include "Library/KBError.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/SafeFileWrite.hpp"
#include "Platform/Files.hpp"
#include "core/Library/HistoryTestSupport.hpp"

namespace page_writes_tests {

using namespace sundrelane;
using namespace orvik::test::library;

namespace {

PageID id(std::string_view path) { return PageID::fromPath(path); }

// The error `work` throws, as text naming its kind, or "" when it throws none.
std::string failureOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const KBError& error) {
    return std::string("KBError: ") + error.what();
  } catch (const SafeFileWriteError& error) {
    return "SafeFileWriteError: " + std::to_string(error.errorNumber());
  }
  return "";
}

// Uses the same prefix as failureOf, because the tests compare the two strings directly.
std::string kbSentence(const KBError& error) { return std::string("KBError: ") + error.what(); }

// The `updated` line a file written at `date` shows.
std::string updatedLine(Date date) { return "updated: " + formatISO8601(date); }

TEST(PageWrites, WritingANewPageKeepsNoVersionAndMakesItsFolders) {
  ClockedSection s;
  const PageID page = id("projects/deep/plan");
  Page given = ClockedSection::page("body\n");
  given.updated = Date{std::chrono::seconds{1}};  // never written: the write dates the page itself
  const Date writtenAt = s.now;
  // No version comes back because no earlier text was replaced.
  EXPECT_EQ(s.kb.write(given, page), std::nullopt);

  const Page stored = s.kb.read(page);
  // The file holds whole seconds, so the clock's time is cut down before comparing.
  EXPECT_EQ(stored.updated, std::chrono::floor<std::chrono::seconds>(writtenAt));
  EXPECT_EQ(stored.created, given.created);
  EXPECT_EQ(stored.body, "body\n");
  EXPECT_TRUE(fs::is_directory(s.root() / "projects/deep"));
  EXPECT_TRUE(namesIn(s.historyRoot()).empty());
  EXPECT_TRUE(s.kb.history(page).empty());
}

TEST(PageWrites, OverwritingKeepsTheOldTextAndDatesThePageNow) {
  ClockedSection s;
  const PageID page = id("plan");
  s.kb.write(ClockedSection::page("first\n"), page);
  // Read before the second write, which replaces this text on disk.
  const std::string firstText = readText(s.pageFile(page));
  // Moves the clock on by 90 seconds, so that the date of the second write cannot be mistaken for
  // that of the first.
  s.now = plusMilliseconds(s.now, 90'000);
  const Date writtenAt = s.now;
  const std::optional<PageVersion> kept = s.kb.write(ClockedSection::page("second\n"), page);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(s.kb.history(page), std::vector<PageVersion>{*kept});
  // The version holds the complete file, header and old dates included, not just the body.
  EXPECT_EQ(s.storedText(page, kept->id), firstText);
  EXPECT_NE(readText(s.pageFile(page)).find(updatedLine(writtenAt)), std::string::npos);
}

TEST(PageWrites, RefusesAPageTooLargeToReadBackAndKeepsTheOldOne) {
  ClockedSection s;
  const PageID page = id("plan");
  s.kb.write(ClockedSection::page("first\n"), page);
  const std::string before = readText(s.pageFile(page));
  // The body alone has as many bytes as a read accepts, so the header takes the file over the
  // limit.
  const Page huge = ClockedSection::page(std::string(FolderHandle::defaultMaxReadBytes, 'x'));
  EXPECT_EQ(failureOf([&] { s.kb.write(huge, page); }), "SafeFileWriteError: " + std::to_string(EFBIG));
  EXPECT_EQ(readText(s.pageFile(page)), before);
  // The refused write must not leave a version behind, although there was an old text it could
  // have kept.
  EXPECT_TRUE(s.kb.history(page).empty());
}

TEST(PageWrites, RefusesPagesBehindALinkAndTouchesNothingOutside) {
  ClockedSection s;
  orvik::test::TempDir outside;
  writeText(outside / "x.md", "---\ntitle: Outside\n---\n\nkeep\n");
  fs::create_directory_symlink(outside.path(), s.root() / "notes");
  writeText(outside / "real.md", "target\n");
  fs::create_symlink(outside / "real.md", s.root() / "linked.md");
  // Taken after the links and their targets exist, so a later difference can come only from the
  // calls under test.
  const auto before = treeOf(outside.path());

  // These are a page that exists behind a linked folder, one that does not exist there yet, and a
  // page file that is itself a link.
  const std::vector<PageID> pages = {id("notes/x"), id("notes/new"), id("linked")};
  for (const PageID& page : pages) {
    const std::string refused = kbSentence(KBError::invalidPageID(page.path()));
    EXPECT_EQ(failureOf([&] { s.kb.write(ClockedSection::page("new\n"), page); }), refused) << page;
    EXPECT_EQ(failureOf([&] { s.kb.deletePage(page); }), refused) << page;
    // A change without a version asks undo to delete the page. Where deletePage reports the link
    // as an error, undo passes over it quietly.
    EXPECT_EQ(failureOf([&] { s.kb.undo({AppliedChange{page, std::nullopt}}); }), "") << page;  // skipped
  }
  EXPECT_EQ(treeOf(outside.path()), before);
  EXPECT_TRUE(namesIn(s.historyRoot()).empty());
}

TEST(PageWrites, DeletingAMissingPageKeepsNoVersion) {
  ClockedSection s;
  fs::create_directory(s.root() / "notes");
  // The file is missing in the root, in a folder that exists and in a folder that does not; the
  // three give the same error.
  for (const char* path : {"plan", "notes/plan", "none/plan"}) {
    EXPECT_EQ(failureOf([&] { s.kb.deletePage(id(path)); }), kbSentence(KBError::pageNotFound(path))) << path;
    EXPECT_TRUE(s.kb.history(id(path)).empty()) << path;
  }
  EXPECT_TRUE(namesIn(s.historyRoot()).empty());
}

TEST(PageWrites, DeletingKeepsTheLastTextAndLeavesTheFolders) {
  ClockedSection s;
  const PageID page = id("notes/plan");
  s.kb.write(ClockedSection::page("last words\n"), page);
  const std::string text = readText(s.pageFile(page));
  s.kb.deletePage(page);
  EXPECT_FALSE(fs::exists(s.pageFile(page)));
  EXPECT_TRUE(fs::is_directory(s.root() / "notes"));
  const std::vector<PageVersion> history = s.kb.history(page);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(s.storedText(page, history[0].id), text);
  // The version can still be read as a page after the page file itself is gone.
  EXPECT_EQ(s.kb.readVersion(history[0], page).body, "last words\n");
}

TEST(PageWrites, TheSectionRemovesStaleTemporariesOfItsWritesAndNothingElse) {
  orvik::test::TempDir temp;
  const PageID page = id("notes/plan");
  // The prefix is what marks a file as a temporary; ".kept" below starts with a dot too and must
  // survive.
  const std::string stale = std::string(Files::temporaryPrefix) + "00000000-0000-0000-0000-000000000000";
  const fs::path history = temp / ".sundrelane/history";
  const fs::path pageHistory = history / PageHistory::folderName(page);
  // These are the root, the page's own folder and the three levels that lead to its versions, so
  // each place the two writes below put files in starts with a leftover.
  const std::vector<fs::path> folders = {temp.path(), temp / "notes", temp / ".sundrelane", history, pageHistory};
  for (const fs::path& folder : folders) {
    fs::create_directories(folder);
    writeText(folder / stale, "cut short");
    writeText(folder / ".kept", "not a temporary");
  }
  KnowledgeBase kb(temp.path());
  kb.scan();
  kb.write(ClockedSection::page("one\n"), page);
  // The first write creates the page and has nothing to keep. It takes this second one to store a
  // version in the page's history folder.
  kb.write(ClockedSection::page("two\n"), page);
  for (const fs::path& folder : folders) {
    EXPECT_FALSE(fs::exists(folder / stale)) << folder;
    EXPECT_TRUE(fs::exists(folder / ".kept")) << folder;
  }
  EXPECT_EQ(kb.history(page).size(), 1u);
}

TEST(PageWrites, ASnapshotThatFailsLeavesThePageAsItWas) {
  struct Case {
    const char* name;
    std::function<void(ClockedSection&)> prepare;  // leaves something at "plan.md"
    std::string error;
  };
  // The old text cannot be kept in any of these cases: it is not valid UTF-8, it is a folder and
  // no file, or its place in the history is taken. The last case reports the page's id as invalid,
  // though "plan" itself is an ordinary name.
  const std::vector<Case> cases = {
      {"page file that is not UTF-8", [](ClockedSection& s) { writeText(s.root() / "plan.md", "\xff\xfe bytes"); },
       "SafeFileWriteError: " + std::to_string(EILSEQ)},
      {"folder in the page file's place",
       [](ClockedSection& s) { fs::create_directories(s.root() / "plan.md/inside"); },
       "SafeFileWriteError: " + std::to_string(EISDIR)},
      {"file in the history folder's place",
       [](ClockedSection& s) {
         writeText(s.root() / "plan.md", "text\n");
         writeText(s.historyRoot() / "plan", "not a folder");
       },
       kbSentence(KBError::invalidPageID("plan"))},
  };
  for (const Case& c : cases) {
    ClockedSection s;
    c.prepare(s);
    // Compares the whole section, history included, so a half-made version or a leftover temporary
    // would show as well.
    const auto before = treeOf(s.root());
    EXPECT_EQ(failureOf([&] { s.kb.write(ClockedSection::page("new\n"), id("plan")); }), c.error) << c.name;
    // Deleting keeps the text before it removes the file, so it has to stop at the same error as
    // writing.
    EXPECT_EQ(failureOf([&] { s.kb.deletePage(id("plan")); }), c.error) << c.name;
    EXPECT_EQ(treeOf(s.root()), before) << c.name;
  }
}

TEST(PageWrites, RevertWritesTheVersionDatedNowAndKeepsTheReplacedText) {
  ClockedSection s;
  const PageID page = id("plan");
  s.kb.write(ClockedSection::page("one\n", "First"), page);
  // The dereference holds because the page exists by now: this write replaces "one" and returns
  // the version that keeps it.
  const PageVersion first = *s.kb.write(ClockedSection::page("two\n", "Second"), page);
  const std::string replaced = readText(s.pageFile(page));
  s.now = plusMilliseconds(s.now, 3'600'000);
  const Date revertedAt = s.now;
  s.kb.revert(page, first);

  const Page now = s.kb.read(page);
  EXPECT_EQ(now.title, "First");
  EXPECT_EQ(now.body, "one\n");
  // The version's old date is not restored: a revert counts as a new write at the present time.
  EXPECT_EQ(now.updated, std::chrono::floor<std::chrono::seconds>(revertedAt));
  const std::vector<PageVersion> history = s.kb.history(page);
  ASSERT_EQ(history.size(), 2u);
  // Versions are listed newest first, so the text the revert replaced stands ahead of the one it
  // restored.
  EXPECT_EQ(s.storedText(page, history[0].id), replaced);

  const std::string unknown = "20990101T000000000";
  EXPECT_EQ(failureOf([&] { s.kb.revert(page, {unknown, Date{}}); }), kbSentence(KBError::versionNotFound(unknown)));
  EXPECT_EQ(s.kb.history(page).size(), 2u);  // nothing written
}

TEST(PageWrites, UndoTakesABatchBack) {
  ClockedSection s;
  s.kb.write(ClockedSection::page("old a\n"), id("a"));
  s.kb.write(ClockedSection::page("old b\n"), id("notes/b"));
  const std::string oldA = readText(s.pageFile(id("a")));

  std::vector<AppliedChange> batch;
  // The first two paths exist, so their changes carry the version to go back to. "notes/new" is
  // created here and its change carries none.
  for (const char* path : {"a", "notes/b", "notes/new"})
    batch.push_back({id(path), s.kb.write(ClockedSection::page(std::string("saved ") + path + "\n"), id(path))});
  EXPECT_FALSE(batch[0].wasNew());
  EXPECT_TRUE(batch[2].wasNew());
  const std::string savedNew = readText(s.pageFile(id("notes/new")));

  s.kb.undo(batch);
  EXPECT_EQ(s.kb.read(id("a")).body, "old a\n");
  EXPECT_EQ(s.kb.read(id("notes/b")).body, "old b\n");
  EXPECT_FALSE(fs::exists(s.pageFile(id("notes/new"))));
  // The undone texts are versions too: the new page's among them.
  const std::vector<PageVersion> created = s.kb.history(id("notes/new"));
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(s.storedText(id("notes/new"), created[0].id), savedNew);
  // One version is from the save and one from the undo, which kept the saved text before putting
  // the old one back.
  EXPECT_EQ(s.kb.history(id("a")).size(), 2u);
  // Going back to a version does not use it up: it stays in the history under its id.
  EXPECT_EQ(s.storedText(id("a"), batch[0].previous->id), oldA);

  // Undoing again finds the new page gone and leaves it so.
  EXPECT_EQ(failureOf([&] { s.kb.undo({batch[2]}); }), "");
}

TEST(PageWrites, UndoStopsAtTheFirstFailure) {
  ClockedSection s;
  for (const char* path : {"a", "b", "c"}) s.kb.write(ClockedSection::page("old\n"), id(path));
  std::vector<AppliedChange> batch;
  for (const char* path : {"a", "b", "c"})
    batch.push_back({id(path), s.kb.write(ClockedSection::page("saved\n"), id(path))});
  // The pages existed before the batch, so previous is set and can be changed here.
  batch[1].previous->id = "20990101T000000000";  // a version that was never stored

  EXPECT_EQ(failureOf([&] { s.kb.undo(batch); }), kbSentence(KBError::versionNotFound("20990101T000000000")));
  // Changes are taken back in list order, and what was done before the failure stays done: "a" is
  // restored, "b" fails and "c" is not reached.
  EXPECT_EQ(s.kb.read(id("a")).body, "old\n");
  EXPECT_EQ(s.kb.read(id("b")).body, "saved\n");
  EXPECT_EQ(s.kb.read(id("c")).body, "saved\n");
  // The single version is from the save; an undo of "c" would have added a second.
  EXPECT_EQ(s.kb.history(id("c")).size(), 1u);
}

}  // namespace

}  // namespace page_writes_tests
