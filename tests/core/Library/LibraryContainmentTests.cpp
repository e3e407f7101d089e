// Symbolic links planted inside a section never lead a read or a write outside it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Library/FolderHandle.hpp"
#include "Library/KBError.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/SafeFileWrite.hpp"
#include "Platform/Files.hpp"
#include "core/Library/LibraryTestSupport.hpp"
#include "support/TempDir.hpp"

namespace library_containment_tests {

using namespace sundrelane;
using namespace orvik::test::library;
using orvik::test::TempDir;

namespace {

// This text is written just to the folder outside the section, so finding it in a title, a body or
// a search result means that a link was followed.
constexpr std::string_view kSecret = "OUTSIDE-SECRET";

// Both dates are left at their default value, so equal arguments give equal text and tree
// comparisons don't depend on the clock.
std::string pageText(std::string_view title, std::string_view body) {
  return Page{std::string(title), {}, Date{}, Date{}, std::string(body)}.serialized();
}

// A section beside a folder outside it that holds pages whose every text carries the secret marker.
class LibraryContainment : public ::testing::Test {
 protected:
  // Both files have names that the tests also use inside the section, so a link in place of a
  // folder or a page leads to something that really could be read.
  LibraryContainment() {
    writeText(outside / "x.md", pageText("Outside x", std::string(kSecret) + " [[x]] [[page]]"));
    writeText(outside / "page.md", pageText(std::string(kSecret), std::string(kSecret)));
    // Taken after both files are written. A test that adds its own file outside has to take the
    // snapshot again, or the closing comparison fails.
    outsideBefore = treeOf(outside.path());
  }

  // Lies one level below temp, so that a test can park a folder beside the section. The folder is
  // not made here: a test either constructs a KnowledgeBase first or creates it by itself.
  fs::path section() const { return temp / "section"; }

  // Returns the error that read() throws, or nullopt when the read succeeds, so comparing the
  // result with an expected error also fails if the page could be read. A body reader that gives
  // nothing counts as an empty text and passes.
  std::optional<KBError> readError(const KnowledgeBase& kb, std::string_view path) const {
    // The readers of bodies alone, which open the folders on their own way, find nothing outside either.
    const PageID id = PageID::fromPath(path);
    EXPECT_EQ(kb.readBody(id).value_or("").find(kSecret), std::string::npos) << path;
    EXPECT_EQ(kb.bodyReader()(id).value_or("").find(kSecret), std::string::npos) << path << ", kept root";
    try {
      const Page page = kb.read(PageID::fromPath(path));
      EXPECT_EQ(page.body.find(kSecret), std::string::npos);
    } catch (const KBError& error) {
      // KBError alone is turned into a result; another kind of exception escapes and fails the
      // test.
      return error;
    }
    return std::nullopt;
  }

  // Every reading of the store, none of which may show the outside text.
  void expectNothingFromOutside(KnowledgeBase& kb) const {
    const LibraryScan scan = kb.scan();
    for (const auto& entry : scan.pages) {
      EXPECT_EQ(kb.readBody(entry->summary.pageID).value_or("").find(kSecret), std::string::npos)
          << entry->summary.pageID;
      EXPECT_EQ(entry->summary.title.find(kSecret), std::string::npos) << entry->summary.pageID;
    }
    for (const PageSummary& summary : kb.summaries())
      EXPECT_EQ(summary.title.find(kSecret), std::string::npos) << summary.pageID;
    // The marker is the search term itself, so a single outside page among the searched ones would
    // make this set non-empty.
    EXPECT_TRUE(kb.pagesContaining(kSecret).empty());
    EXPECT_TRUE(kb.backlinks(PageID::fromPath("x")).empty());
    // The comparison with the snapshot covers writes: the readings above can't tell whether a file
    // outside was added or changed.
    EXPECT_EQ(treeOf(outside.path()), outsideBefore);
  }

  TempDir temp;
  // A temporary folder of its own, not one below temp, so the section reaches it through the
  // planted links alone.
  TempDir outside;
  std::map<std::string, std::string> outsideBefore;
};

TEST_F(LibraryContainment, AFolderLinkIsNeitherReadNorWrittenThrough) {
  KnowledgeBase kb(section());
  writeText(section() / "inside.md", pageText("Inside", "[[other]]"));
  fs::create_directory_symlink(outside.path(), section() / "notes");

  EXPECT_EQ(readError(kb, "notes/x"), KBError::invalidPageID("notes/x"));
  // There is no new.md outside either, yet the error is the same as for notes/x: the refusal comes
  // from the link on the way and not from whether the file exists.
  EXPECT_EQ(readError(kb, "notes/new"), KBError::invalidPageID("notes/new"));
  EXPECT_FALSE(kb.exists(PageID::fromPath("notes/x")));
  EXPECT_EQ(kb.location(PageID::fromPath("notes/x")), std::nullopt);
  EXPECT_EQ(kb.list(), (std::vector<PageID>{PageID::fromPath("inside")}));
  EXPECT_TRUE(kb.scan().skipped.empty());  // the link is a folder link: no page-like name, not entered

  EXPECT_THROW(SafeFileWrite::write("planted", section(), {"notes", "x.md"}), SafeFileWriteError);
  // Here a folder would have to be made behind the link before the file, so this covers creating
  // folders as well as writing files. Both refusals are backed by the tree comparison that
  // follows.
  EXPECT_THROW(SafeFileWrite::write("planted", section(), {"notes", "sub", "y.md"}), SafeFileWriteError);
  expectNothingFromOutside(kb);
}

TEST_F(LibraryContainment, APageLinkIsNeitherReadNorWrittenThrough) {
  KnowledgeBase kb(section());
  // The link can be planted without creating the section first, because constructing the store has
  // already made that folder.
  fs::create_symlink(outside / "page.md", section() / "page.md");
  fs::create_directories(section() / "sub");
  fs::create_symlink(outside / "x.md", section() / "sub/x.md");

  EXPECT_EQ(readError(kb, "page"), KBError::invalidPageID("page"));
  EXPECT_EQ(readError(kb, "sub/x"), KBError::invalidPageID("sub/x"));
  EXPECT_FALSE(kb.exists(PageID::fromPath("page")));
  EXPECT_TRUE(kb.list().empty());
  const LibraryScan scan = kb.scan();
  // A link whose name ends in .md is reported, unlike the plainly named folder link in the test
  // before, because a user would expect a page there.
  EXPECT_EQ(scan.skipped, (std::vector<SkippedFile>{{"page.md", SkippedFile::Reason::symbolicLink},
                                                    {"sub/x.md", SkippedFile::Reason::symbolicLink}}));
  expectNothingFromOutside(kb);

  // Writing replaces the link itself; the file it pointed at keeps its text.
  SafeFileWrite::write(pageText("Mine", "mine"), section(), {"page.md"});
  EXPECT_FALSE(fs::is_symlink(section() / "page.md"));
  EXPECT_EQ(kb.read(PageID::fromPath("page")).title, "Mine");
  expectNothingFromOutside(kb);
}

TEST_F(LibraryContainment, ALinkSwappedInBetweenCallsIsNotFollowed) {
  KnowledgeBase kb(section());
  writeText(section() / "notes/x.md", pageText("Inside x", "inside"));
  writeText(section() / "page.md", pageText("Inside page", "inside"));
  EXPECT_EQ(kb.read(PageID::fromPath("notes/x")).title, "Inside x");
  // Two pages are read although notes/x was read just before: a single read() does not fill the
  // cache that scan() uses. From here on both pages are cached.
  EXPECT_EQ(kb.scan().pagesRead, 2);

  // The folder and the page become links to outside, with the modification times the cache knows.
  const struct timespec pageTime = modificationTime(section() / "page.md");
  // Moved aside and not deleted, because the end of the test puts the same folder back.
  fs::rename(section() / "notes", temp / "notes-moved");
  fs::create_directory_symlink(outside.path(), section() / "notes");
  fs::remove(section() / "page.md");
  fs::create_symlink(outside / "page.md", section() / "page.md");
  setModificationTime(section() / "page.md", pageTime);

  EXPECT_EQ(readError(kb, "notes/x"), KBError::invalidPageID("notes/x"));
  EXPECT_EQ(readError(kb, "page"), KBError::invalidPageID("page"));
  EXPECT_FALSE(kb.exists(PageID::fromPath("notes/x")));
  const LibraryScan scan = kb.scan();
  // Neither cached entry may be served any more. The page below notes disappears without a report,
  // since the folder link is not entered, while page.md is listed as a link.
  EXPECT_TRUE(scan.pages.empty());
  EXPECT_EQ(scan.skipped, (std::vector<SkippedFile>{{"page.md", SkippedFile::Reason::symbolicLink}}));
  EXPECT_THROW(SafeFileWrite::write("planted", section(), {"notes", "x.md"}), SafeFileWriteError);
  expectNothingFromOutside(kb);

  // Swapped back: the same pages read again, from inside.
  fs::remove(section() / "notes");
  // Removing a symbolic link takes away the link and not its target, so the name is free for the
  // real folder and the outside folder is untouched.
  fs::rename(temp / "notes-moved", section() / "notes");
  EXPECT_EQ(kb.read(PageID::fromPath("notes/x")).title, "Inside x");
}

TEST_F(LibraryContainment, AnOpenFolderStaysTheFolderThatWasOpened) {
  writeText(section() / "notes/x.md", "inside");
  // Opened before the swap, so what follows depends on the handle holding on to the folder itself
  // and not to its path.
  const FolderHandle notes = FolderHandle::open(section(), {"notes"}, /*create=*/false);

  // Between opening the folder and using it, its name is made to point outside.
  fs::rename(section() / "notes", section() / "moved");
  fs::create_directory_symlink(outside.path(), section() / "notes");

  EXPECT_EQ(notes.readFile("x.md"), "inside");
  notes.replaceFile("y.md", "written");
  // The new file is found under the folder's new name, which shows that the write went through the
  // handle and did not look up notes again.
  EXPECT_EQ(readText(section() / "moved/y.md"), "written");
  EXPECT_EQ(treeOf(outside.path()), outsideBefore);
}

TEST_F(LibraryContainment, AFileHandleNeverFollowsAFinalLink) {
  fs::create_directories(section());
  fs::create_symlink(outside / "page.md", section() / "page.md");
  const FolderHandle root = FolderHandle::openRoot(section());
  EXPECT_THROW(root.readFile("page.md"), SafeFileWriteError);
  // Permission to create must not help here: the name is taken by a link, and that is refused, not
  // replaced by a folder.
  EXPECT_THROW(root.child("page.md", /*create=*/true), SafeFileWriteError);
  // The status describes the link itself, not the page it points at, which lets a caller recognise
  // a link without opening it.
  EXPECT_TRUE(S_ISLNK(root.status("page.md")->st_mode));
  // A name has to be one plain path component. These would step up, stay in place or descend a
  // level, past the check made for each folder.
  for (const char* name : {"..", ".", "a/b"}) {
    EXPECT_THROW(root.readFile(name), SafeFileWriteError) << name;
    EXPECT_THROW(root.child(name, /*create=*/true), SafeFileWriteError) << name;
    EXPECT_THROW(root.replaceFile(name, "x"), SafeFileWriteError) << name;
  }
  EXPECT_EQ(treeOf(outside.path()), outsideBefore);
}

TEST_F(LibraryContainment, AReadThroughFoldersFollowsNoLinkOnTheWay) {
  writeText(section() / "a/b/page.md", "inside");
  writeText(section() / "a/file", "not a folder");
  fs::create_directory_symlink(outside.path(), section() / "a/out");
  fs::create_symlink(outside / "page.md", section() / "a/b/link.md");
  const FolderHandle root = FolderHandle::openRoot(section());
  using Folders = std::vector<std::string>;
  EXPECT_EQ(root.readFileBelow(Folders{"a", "b"}, "page.md"), "inside");
  // A missing folder or file is an ordinary answer, nullopt, and so differs from the refusals
  // below, which throw.
  EXPECT_EQ(root.readFileBelow(Folders{"a", "none"}, "page.md"), std::nullopt);
  EXPECT_EQ(root.readFileBelow(Folders{"a", "b"}, "none.md"), std::nullopt);
  struct Case {
    Folders folders;
    std::string name;
  };
  // Joined as plain paths, {"a", ".."} with "a/b/page.md" and {"a/b"} with "page.md" would both
  // reach the real page. They are refused all the same, because each part must be a single name.
  const std::vector<Case> refused = {
      {{"a", "out"}, "page.md"},  // a folder link on the way
      {{"a", "b"}, "link.md"},    // a link at the end
      {{"a", "file"}, "x.md"},    // a file where a folder is wanted
      {{"a", ".."}, "a/b/page.md"},
      {{"a/b"}, "page.md"},
      {{""}, "page.md"},
      {{"a", "b"}, ".."},
  };
  for (const Case& c : refused)
    EXPECT_THROW(root.readFileBelow(c.folders, c.name), SafeFileWriteError) << c.folders[0] << " " << c.name;
  EXPECT_EQ(treeOf(outside.path()), outsideBefore);
}

TEST_F(LibraryContainment, AStoreFolderThatIsALinkStopsTheOpening) {
  fs::create_directories(section());
  fs::create_directory_symlink(outside.path(), section() / ".sundrelane");
  // The constructor throws and does not carry on without its store folder, so nothing gets written
  // behind the link.
  EXPECT_THROW(KnowledgeBase(section(), KBTemplate::personal), FileWriteError);
  EXPECT_EQ(treeOf(outside.path()), outsideBefore);
}

TEST_F(LibraryContainment, ATemplateMarkerThatIsALinkIsNeitherReadNorReplaced) {
  // The marker names another template than the one passed to the constructor, so a followed link
  // would show up as research.
  writeText(outside / "marker", "research");
  outsideBefore = treeOf(outside.path());
  fs::create_directories(section() / ".sundrelane");
  fs::create_symlink(outside / "marker", section() / ".sundrelane/template");
  const KnowledgeBase kb(section(), KBTemplate::personal);
  // Neither the marker's research nor the requested personal is reported: a linked marker counts
  // as none.
  EXPECT_EQ(kb.sectionTemplate(), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(section() / ".sundrelane/template"));
  EXPECT_EQ(treeOf(outside.path()), outsideBefore);
}

TEST_F(LibraryContainment, AStarterFolderThatIsALinkIsLeftAlone) {
  fs::create_directories(section());
  fs::create_directory_symlink(outside.path(), section() / "people");
  const KnowledgeBase kb(section(), KBTemplate::personal);
  // A linked people folder does not stop the opening, as a linked .sundrelane does: the
  // constructor returns and the link stays as it was.
  EXPECT_TRUE(fs::is_symlink(section() / "people"));
  EXPECT_EQ(treeOf(outside.path()), outsideBefore);
}

}  // namespace

}  // namespace library_containment_tests
