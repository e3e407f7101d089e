/*
 * Exercises SafeFileWrite::write on real temporary folders and checks the outcome on disk. A test
 * lays out a root, writes by a list of path components, then looks at file contents, modes and
 * leftovers. Writes expected to fail mostly go through writeError, which turns the thrown error
 * into a value to compare, while the others call write directly so that a throw fails the test.
 * Links get a second TempDir as their target, which shows whether a write escaped the root.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/Library/LibraryTestSupport.hpp"
#include "Library/SafeFileWrite.hpp"
#include "support/TempDir.hpp"

namespace safe_file_write_tests {

using namespace sundrelane;
using namespace orvik::test::library;
using orvik::test::TempDir;

namespace {

// The error a write throws, or nothing.
std::optional<SafeFileWriteError> writeError(std::string_view data, const fs::path& root,
                                             const std::vector<std::string>& components) {
  try {
    SafeFileWrite::write(data, root, components);
  } catch (const SafeFileWriteError& error) {
    // Only this error type becomes a value; another exception passes through and fails the calling
    // test.
    return error;
  }
  return std::nullopt;
}

bool hasTemporaryFile(const fs::path& folder) {
  // The check rests on this prefix: if the writer named its temporary files otherwise, the
  // leftover checks would pass without testing anything.
  for (const std::string& name : namesIn(folder))
    if (name.starts_with(".orvik-tmp-")) return true;
  return false;
}

TEST(SafeFileWrite, CreatesFoldersAndReplacesTheFileWhole) {
  TempDir root;
  SafeFileWrite::write("first", root.path(), {"notes", "a.md"});
  EXPECT_TRUE(fs::is_directory(root / "notes"));
  EXPECT_EQ(readText(root / "notes/a.md"), "first");
  SafeFileWrite::write("second, longer", root.path(), {"notes", "a.md"});
  EXPECT_EQ(readText(root / "notes/a.md"), "second, longer");
  SafeFileWrite::write("deep", root.path(), {"a", "b", "c", "d.md"});
  EXPECT_EQ(readText(root / "a/b/c/d.md"), "deep");
  EXPECT_FALSE(hasTemporaryFile(root / "notes"));
}

TEST(SafeFileWrite, WritesEmptyData) {
  TempDir root;
  SafeFileWrite::write("", root.path(), {"empty.md"});
  EXPECT_TRUE(fs::is_regular_file(root / "empty.md"));
  EXPECT_EQ(fs::file_size(root / "empty.md"), 0u);
}

TEST(SafeFileWrite, RefusesUnsafeComponentsAndTouchesNothing) {
  // Several cases put a good name before the bad one, as in {"x", "..", "y.md"}, so all components
  // must be checked before the first folder is made. The last case gives the length 3 because a
  // string built from the bare literal would end at the NUL and be the valid name "a".
  const std::vector<std::vector<std::string>> cases = {
      {}, {"a", ""}, {".."}, {"."}, {"x", "..", "y.md"}, {"a/b.md"}, {"../escape.md"}, {"x", ".", "y.md"},
      {"new", std::string("a\0b", 3)},
  };
  for (const auto& components : cases) {
    TempDir root;
    EXPECT_EQ(writeError("data", root.path(), components), SafeFileWriteError::unsafePath());
    EXPECT_TRUE(namesIn(root.path()).empty());
  }
}

TEST(SafeFileWrite, FailsWithAnErrorNumberForAnEmptyFolderName) {
  TempDir root;
  // An empty name in a folder's place is an io error, whereas an empty final name, as in {"a", ""}
  // above, is an unsafe path.
  const auto error = writeError("data", root.path(), {"", "x.md"});
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), SafeFileWriteError::Case::io);
  EXPECT_NE(error->errorNumber(), 0);
}

TEST(SafeFileWrite, FailsWithAnErrorNumberWhenTheRootIsMissing) {
  TempDir root;
  // Folders below the root are created on demand, but the root itself must already exist.
  EXPECT_EQ(writeError("data", root / "missing", {"x.md"}), SafeFileWriteError::io(ENOENT));
  EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST(SafeFileWrite, RefusesAFolderThatIsALinkOrNoFolder) {
  TempDir root;
  TempDir outside;
  fs::create_directory_symlink(outside.path(), root / "notes");
  EXPECT_EQ(writeError("data", root.path(), {"notes", "a.md"}), SafeFileWriteError::unsafePath());
  EXPECT_TRUE(namesIn(outside.path()).empty());

  writeText(root / "file", "keep");
  EXPECT_EQ(writeError("data", root.path(), {"file", "a.md"}), SafeFileWriteError::unsafePath());
  EXPECT_EQ(readText(root / "file"), "keep");
}

TEST(SafeFileWrite, RefusesALinkDeeperOnTheWay) {
  TempDir root;
  TempDir outside;
  fs::create_directories(root / "a/b");
  fs::create_directory_symlink(outside.path(), root / "a/b/link");
  EXPECT_EQ(writeError("data", root.path(), {"a", "b", "link", "new", "x.md"}), SafeFileWriteError::unsafePath());
  EXPECT_TRUE(namesIn(outside.path()).empty());
  EXPECT_TRUE(namesIn(root / "a/b").size() == 1);
}

TEST(SafeFileWrite, ReplacesALinkAtTheFinalNameInsteadOfFollowingIt) {
  TempDir root;
  TempDir outside;
  writeText(outside / "target.md", "outside");
  fs::create_symlink(outside / "target.md", root / "page.md");
  SafeFileWrite::write("inside", root.path(), {"page.md"});
  EXPECT_FALSE(fs::is_symlink(root / "page.md"));
  EXPECT_EQ(readText(root / "page.md"), "inside");
  EXPECT_EQ(readText(outside / "target.md"), "outside");
}

TEST(SafeFileWrite, LeavesNoTemporaryFileWhenTheRenameFails) {
  TempDir root;
  // A folder that is not empty stands at the final name, so a file cannot be renamed over it, and
  // the failure comes once the temporary file may already exist.
  fs::create_directories(root / "notes/a.md/inner");
  const auto error = writeError("data", root.path(), {"notes", "a.md"});
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), SafeFileWriteError::Case::io);
  EXPECT_FALSE(hasTemporaryFile(root / "notes"));
  EXPECT_TRUE(fs::is_directory(root / "notes/a.md/inner"));
}

TEST(SafeFileWrite, LeavesTheOldFileWhenTheFolderIsReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempDir root;
  writeText(root / "notes/a.md", "old");
  // Without the write bit the folder can still be entered and listed, but no file can be created
  // in it.
  fs::permissions(root / "notes", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(writeError("new", root.path(), {"notes", "a.md"}), SafeFileWriteError::io(EACCES));
  fs::permissions(root / "notes", fs::perms::owner_all);
  EXPECT_EQ(readText(root / "notes/a.md"), "old");
  EXPECT_FALSE(hasTemporaryFile(root / "notes"));
}

TEST(SafeFileWrite, CreatesWithModesLessTheUmask) {
  TempDir root;
  // The umask belongs to the whole process, so it is fixed for the write and then put back. Under
  // 022, 0777 leaves 0755 for the folder and 0666 leaves 0644 for the file.
  const mode_t previous = ::umask(022);
  SafeFileWrite::write("x", root.path(), {"dir", "f.md"});
  ::umask(previous);
  struct stat info {};
  ASSERT_EQ(::stat((root / "dir").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  ASSERT_EQ(::stat((root / "dir/f.md").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

}  // namespace

}  // namespace safe_file_write_tests
