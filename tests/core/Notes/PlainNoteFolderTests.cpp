/*
 * Checks the folder that keeps notes as plain Markdown files beside files of the user's own. Names
 * are checked before anything is touched, and a write goes through only if the file is absent or
 * still holds what the folder last read or wrote. The tests change files behind the folder's back
 * to provoke refusals, then check that the text on disk is unharmed. Trashing goes through a
 * function that can be replaced, so most tests never reach the user's trash.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Library/KBError.hpp"
#include "Notes/NoteError.hpp"
#include "Notes/PlainNoteFolder.hpp"
#include "Platform/Files.hpp"
#include "support/ErrorOf.hpp"
#include "support/TempDir.hpp"
#include "support/TestDates.hpp"

namespace plain_note_folder_tests {

using namespace sundrelane;
namespace fs = std::filesystem;
using orvik::test::at;
using orvik::test::errorOf;

namespace {

// The fixed id matters because its first six digits, in lower case, end the generated file names.
// The id text must be valid, as the parse result is used unchecked.
Note noteWith(std::string body, std::string_view idText = "3F2A9C11-C36C-495A-93FC-0C247A3E6E5F") {
  Note note = Note::make(std::move(body), at(orvik::test::k2026_03_01_093000));
  note.id = *Uuid::parse(idText);
  return note;
}

// A missing file yields a marker text, so a comparison fails readably instead of throwing.
std::string contentOf(const fs::path& path) { return Files::readFile(path).value_or("(missing)"); }

// Members are built in the order declared: the folder comes last because it needs the directory's
// path, and its trash function records into the list instead of moving anything.
class PlainNoteFolderTest : public ::testing::Test {
 protected:
  orvik::test::TempDir dir;
  std::vector<fs::path> trashed;
  PlainNoteFolder folder{dir.path(), [this](const fs::path& item) { trashed.push_back(item); }};

  // Writes without going through the folder, as another program would, so the folder does not know
  // of the text.
  void plant(const std::string& name, std::string_view text) { Files::replaceAtomically(dir / name, text, 0644); }
};

}  // namespace

TEST(PlainNoteFolder, AcceptsOnlyPlainMarkdownNamesInsideTheFolder) {
  // 77 + 3 = 80 characters is the longest name accepted here; one more is refused.
  const std::string md80 = std::string(77, 'a') + ".md";
  const std::string md81 = std::string(78, 'a') + ".md";
  for (const std::string& name : {std::string("plan.md"), md80, std::string("é.md")})
    EXPECT_TRUE(PlainNoteFolder::acceptsName(name)) << name;
  for (const std::string& name : {std::string("plan.MD"), std::string("plan.txt"), std::string(".plan.md"),
                                  std::string("notes/plan.md"), md81, std::string(".md"), std::string("")})
    EXPECT_FALSE(PlainNoteFolder::acceptsName(name)) << name;
}

TEST(PlainNoteFolder, FileNamesComeFromTheTitleAndTheId) {
  struct Case {
    std::string body;
    std::string name;
  };
  // The title part is cut at 60 characters: 59 letters and the dash made from the space. The dash
  // before the id follows, hence two in a row. That gives 60 + 1 + 6 + 3 = 70, within the 80 that
  // acceptsName allows.
  const std::string longTitle = std::string(59, 'a') + " bbbb";
  // Accented Latin letters lose their accents, while a title with nothing usable left falls back
  // to "note". An empty body differs, as its title is already "New note".
  const std::vector<Case> cases{
      {"Budget review, 3 May\nmore", "budget-review-3-may-3f2a9c.md"},
      {"", "new-note-3f2a9c.md"},
      {"!!! ???", "note-3f2a9c.md"},
      {"Привет мир", "note-3f2a9c.md"},
      {"# Crème Brûlée", "creme-brulee-3f2a9c.md"},
      {longTitle, std::string(59, 'a') + "--3f2a9c.md"},
  };
  for (const Case& c : cases) {
    const std::string name = PlainNoteFolder::fileName(noteWith(c.body));
    EXPECT_EQ(name, c.name) << c.body;
    EXPECT_TRUE(PlainNoteFolder::acceptsName(name));
    EXPECT_LE(name.size(), 70u);
  }
}

TEST(PlainNoteFolder, KeepsItsRootInStandardForm) {
  // The trailing slash has to go too, since paths with and without it do not compare equal.
  EXPECT_EQ(PlainNoteFolder("/home/me/./notes/../notes/").root(), fs::path("/home/me/notes"));
}

TEST_F(PlainNoteFolderTest, WritesExactlyTheBodyAndReadsItBack) {
  const Note note = noteWith("# Plan\n\nStep one ✓\n");
  folder.write(note, "plan-3f2a9c.md");
  EXPECT_EQ(contentOf(dir / "plan-3f2a9c.md"), "# Plan\n\nStep one ✓\n");
  EXPECT_EQ(folder.read("plan-3f2a9c.md"), "# Plan\n\nStep one ✓\n");
  Note edited = note;
  edited.body = "changed";
  // Allowed because the first write recorded what the file holds.
  folder.write(edited, "plan-3f2a9c.md");
  EXPECT_EQ(contentOf(dir / "plan-3f2a9c.md"), "changed");
}

TEST_F(PlainNoteFolderTest, ARefusedNameWritesNothing) {
  const auto error = errorOf<KBError>([&] { folder.write(noteWith("x"), "../escape.md"); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), KBError::Case::invalidPageID);
  // Both places are checked: the folder itself and the parent that the name points to.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escape.md"));
}

TEST_F(PlainNoteFolderTest, ReadGivesNothingForWhatIsNoNoteText) {
  plant("target.md", "readable");
  fs::create_symlink(dir / "target.md", dir / "link.md");
  // A lone Latin-1 byte, which is not valid UTF-8.
  plant("latin1.md", "caf\xe9");
  fs::create_directory(dir / "folder.md");
  // The link is refused although its target is readable: following links could lead out of the
  // folder.
  for (const std::string name : {"link.md", "latin1.md", "folder.md", "missing.md", "target.txt", ".target.md"})
    EXPECT_EQ(folder.read(name), std::nullopt) << name;
  EXPECT_EQ(folder.read("target.md"), "readable");
}

TEST_F(PlainNoteFolderTest, NeverOverwritesAFileItNeverRead) {
  plant("theirs-3f2a9c.md", "text written elsewhere");
  // An empty body is the dangerous case: a plain-file note is stored without its text, so saving
  // it before its file was read would wipe the file.
  const auto error = errorOf<NoteError>([&] { folder.write(noteWith(""), "theirs-3f2a9c.md"); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), NoteError::Case::fileNotLoaded);
  EXPECT_EQ(error->fileName(), "theirs-3f2a9c.md");
  EXPECT_EQ(contentOf(dir / "theirs-3f2a9c.md"), "text written elsewhere");

  // A link or a file that cannot be read counts as never read too.
  plant("target.md", "t");
  fs::create_symlink(dir / "target.md", dir / "link.md");
  EXPECT_EQ(errorOf<NoteError>([&] { folder.write(noteWith("x"), "link.md"); })->kind(), NoteError::Case::fileNotLoaded);
  EXPECT_TRUE(fs::is_symlink(dir / "link.md"));

  // Once read, the file may be written.
  ASSERT_EQ(folder.read("theirs-3f2a9c.md"), "text written elsewhere");
  folder.write(noteWith("mine now"), "theirs-3f2a9c.md");
  EXPECT_EQ(contentOf(dir / "theirs-3f2a9c.md"), "mine now");
}

TEST_F(PlainNoteFolderTest, NeverOverwritesAFileChangedOnDiskSinceItWasReadOrWritten) {
  folder.write(noteWith("v1"), "plan.md");
  plant("plan.md", "edited in another app");
  // The folder wrote "v1" but finds other text, so this is a change on disk, not a file never
  // loaded.
  const auto afterWrite = errorOf<NoteError>([&] { folder.write(noteWith("v2"), "plan.md"); });
  ASSERT_TRUE(afterWrite.has_value());
  EXPECT_EQ(afterWrite->kind(), NoteError::Case::fileChangedOnDisk);
  EXPECT_EQ(contentOf(dir / "plan.md"), "edited in another app");

  // Reading takes the foreign text as the new known state; the next outside edit makes that stale
  // again.
  ASSERT_EQ(folder.read("plan.md"), "edited in another app");
  plant("plan.md", "edited again");
  EXPECT_EQ(errorOf<NoteError>([&] { folder.write(noteWith("v3"), "plan.md"); })->kind(),
            NoteError::Case::fileChangedOnDisk);
  EXPECT_EQ(contentOf(dir / "plan.md"), "edited again");

  // A file removed meanwhile is simply written again; an unchanged one is replaced.
  fs::remove(dir / "plan.md");
  // With no file there, no text can be lost, so the outdated record does not matter. This write
  // renews it, which lets the next one pass.
  folder.write(noteWith("v4"), "plan.md");
  folder.write(noteWith("v5"), "plan.md");
  EXPECT_EQ(contentOf(dir / "plan.md"), "v5");
}

TEST_F(PlainNoteFolderTest, CopiesShareWhatWasSeenButANewValueStartsBlind) {
  // The copy is made before the first write and can still replace its text, so both must share one
  // record. A separate object for the same path has none and is refused.
  const PlainNoteFolder copy = folder;
  folder.write(noteWith("one"), "plan.md");
  copy.write(noteWith("two"), "plan.md");
  EXPECT_EQ(contentOf(dir / "plan.md"), "two");

  const PlainNoteFolder chosenAgain(dir.path());
  EXPECT_EQ(errorOf<NoteError>([&] { chosenAgain.write(noteWith("three"), "plan.md"); })->kind(),
            NoteError::Case::fileNotLoaded);
  EXPECT_EQ(contentOf(dir / "plan.md"), "two");
}

// Writes cut short leave hidden temporary files; the first write removes those no writer holds, and
// nothing else of the user's folder.
TEST_F(PlainNoteFolderTest, FirstWriteRemovesOnlyOurOwnStaleTemporaries) {
  const std::string prefix(Files::temporaryPrefix);
  enum class Kind { file, heldFile, folder, link };
  struct Case {
    std::string name;
    Kind kind;
    bool removed;
  };
  const std::vector<Case> cases = {
      {prefix + "0B1C2D3E-0000-4000-8000-000000000001", Kind::file, true},
      {prefix + "0B1C2D3E-0000-4000-8000-000000000002", Kind::file, true},
      {prefix + "being-written", Kind::heldFile, false},
      {prefix + "folder", Kind::folder, false},
      {prefix + "link", Kind::link, false},
      {".other-app-tmp", Kind::file, false},
      {"x" + prefix, Kind::file, false},
      {"kept.md", Kind::file, false},
  };
  std::vector<int> held;
  for (const Case& c : cases) {
    const fs::path path = dir / c.name;
    switch (c.kind) {
      case Kind::file: plant(c.name, "left over"); break;
      case Kind::heldFile:
        plant(c.name, "being written");
        // The lock belongs to this opening of the file, so it also blocks another opening in the
        // same process. The descriptor must stay open until the write is done, as closing it
        // releases the lock.
        held.push_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);  // as a live writer holds its temporary file
        break;
      case Kind::folder: fs::create_directory(path); break;
      case Kind::link: fs::create_symlink(dir / "kept.md", path); break;
    }
  }
  folder.write(noteWith("Plan"), "plan.md");
  // symlink_status looks at the link itself; a plain exists() would follow it and report on
  // kept.md.
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(fs::symlink_status(dir / c.name)), c.removed) << c.name;
  EXPECT_EQ(contentOf(dir / "plan.md"), "Plan");
  for (const int fd : held) ::close(fd);
}

TEST_F(PlainNoteFolderTest, TrashHandsOnlyAcceptedNamesToMoveToTrash) {
  // Refused names are ignored without an error, unlike in write().
  folder.trash("../outside.md");
  folder.trash("plan.txt");
  EXPECT_TRUE(trashed.empty());
  folder.trash("plan.md");
  EXPECT_EQ(trashed, (std::vector<fs::path>{dir / "plan.md"}));
}

TEST(PlainNoteFolder, TheDefaultTrashMovesTheFileToTheUsersTrash) {
  orvik::test::TempDir data;
  orvik::test::TempDir notes;
  const char* old = std::getenv("XDG_DATA_HOME");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);

  Files::replaceAtomically(notes / "plan.md", "text");
  Files::replaceAtomically(data / "elsewhere.md", "other");
  // Without a trash function the real one is used, which finds the trash through XDG_DATA_HOME;
  // pointing that at a temporary directory spares the user's own.
  const PlainNoteFolder folder(notes.path());
  folder.trash("plan.md");
  folder.trash("missing.md");
  // A second file of the same name must not replace the one already in the trash; it becomes
  // "plan.md.2".
  Files::replaceAtomically(notes / "plan.md", "second");
  folder.trash("plan.md");

  // The environment belongs to the whole process, so the old state is put back, including the
  // variable being unset.
  if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
  EXPECT_FALSE(fs::exists(notes / "plan.md"));
  EXPECT_EQ(contentOf(data / "Trash" / "files" / "plan.md"), "text");
  EXPECT_EQ(contentOf(data / "Trash" / "files" / "plan.md.2"), "second");
  const std::string info = contentOf(data / "Trash" / "info" / "plan.md.trashinfo");
  // Only the beginning is compared, since the deletion date changes with each run.
  EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + (notes / "plan.md").string() + "\nDeletionDate=")) << info;
  // A file that was not there must leave no record behind.
  EXPECT_FALSE(fs::exists(data / "Trash" / "info" / "missing.md.trashinfo"));
}

}  // namespace plain_note_folder_tests
