/*
 * Checks the Files functions against a real file system: atomic replacement, bounded reads,
 * setting a damaged file aside, making folders and clearing leftover temporaries. Tests work in a
 * fresh TempDir, make a call and then compare the contents, mode bits and names left behind, so
 * that a stray temporary file shows up as an extra name. Tables of cases carry a name that is
 * streamed into a failed expectation. The umask, environment, file size limit and working
 * directory belong to the whole process, so tests that change them put them back, and tests must
 * not run side by side in one process.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <atomic>

#include "Platform/Files.hpp"
#include "support/TempDir.hpp"

namespace files_tests {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// Truncates a file that is already there. The parent folder must exist, because ofstream creates
// the file but no folders. Binary mode keeps the bytes as given.
void writeText(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Follows links. A file that cannot be opened reads as "", the same as an empty one, so tests that
// care about the difference check the names or fs::exists as well.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Uses lstat, so a link would give its own mode and not that of its target. The mask keeps the
// permission, setuid, setgid and sticky bits and drops the file type. EXPECT is used because
// ASSERT needs a function that returns void.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Every entry below `folder` with the content of each file, to show that nothing changed.
std::map<std::string, std::string> treeOf(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  // Keys are relative to the folder. Whatever is not a regular file is recorded as "(folder)", so
  // the map shows that such an entry exists but nothing more about it.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    tree[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? readText(entry.path()) : "(folder)";
  return tree;
}

// Looks at one level only. Hidden names are included, so a temporary file that starts with a dot
// is seen too.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Adds in milliseconds and then converts to the tick of Date, so the extra part can move a
// negative time forward: at(-1, 500) is half a second before 1970.
Date at(std::int64_t secondsSinceEpoch, std::int64_t extraMilliseconds = 0) {
  using namespace std::chrono;
  return Date{duration_cast<Date::duration>(seconds{secondsSinceEpoch} + milliseconds{extraMilliseconds})};
}

// 20513 days of 86400 seconds since 1970 plus 34200 seconds for 09:30 UTC. The set-aside tests
// expect this same time spelled out in the file name.
constexpr std::int64_t k2026_03_01_093000 = 1772357400;

// Sets the process's umask for one test.
class UmaskGuard {
 public:
  // umask() sets the new mask and returns the old one in a single call, so the value to restore is
  // taken here.
  explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskGuard() { ::umask(old_); }
  // A copy would restore the mask a second time, possibly after another test had changed it.
  UmaskGuard(const UmaskGuard&) = delete;
  UmaskGuard& operator=(const UmaskGuard&) = delete;

 private:
  mode_t old_;
};

// Sets or unsets environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  EnvGuard() {
    // Only these three names are saved, so a test that sets another variable through set() would
    // leave it changed.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      // The text is copied because a later setenv may overwrite what getenv points to. An unset
      // variable is kept as nullopt, which is not the same as one set to an empty string.
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) set(name, value ? value->c_str() : nullptr);
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

  // Static, because it saves nothing itself: an EnvGuard must already be alive for the old value
  // to come back. A null value removes the variable, while "" sets it to empty.
  static void set(const std::string& name, const char* value) {
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Lowers the largest file this process may write, so that writing more fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Must come before the limit is lowered. The default action of SIGXFSZ ends the process; once
    // it is ignored, the write returns EFBIG instead.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old_;
    // Only the soft limit goes down. The hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Undoes the steps in reverse: the limit is lifted while the signal is still ignored, so an
  // oversized write can never meet the default action.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace

TEST(Files, ReplaceWritesTheExactBytesWithTheRequestedMode) {
  struct Case {
    const char* name;
    std::string previous;  // empty: no file before
    std::string bytes;
    std::optional<mode_t> mode;  // nothing: the default
    mode_t expectedMode;
  };
  // The first case holds a NUL and a byte above 0x7f, so its length is given: 3 bytes plus the 7
  // of " sealed" make 10. The second writes 3 bytes over a longer text, which would leave a tail
  // if the old file were overwritten in place.
  const Case cases[] = {
      {"new sealed file", "", std::string("\x00\x01\xff sealed", 10), std::nullopt, 0600},
      {"replaces an older file", "old content that is longer", "new", std::nullopt, 0600},
      {"empty bytes give an empty file", "old", "", std::nullopt, 0600},
      {"other mode", "", "plain", 0644, 0644},
  };
  const UmaskGuard umask(0);  // the default mode must not rely on the umask
  for (const auto& c : cases) {
    orvik::test::TempDir dir;
    const fs::path target = dir / "store.sundrelane";
    // An empty previous text means that no file is made, so these cases do not cover replacing an
    // existing empty file.
    if (!c.previous.empty()) writeText(target, c.previous);
    if (c.mode)
      Files::replaceAtomically(target, c.bytes, *c.mode);
    else
      Files::replaceAtomically(target, c.bytes);
    EXPECT_EQ(readText(target), c.bytes) << c.name;
    EXPECT_EQ(modeOf(target), c.expectedMode) << c.name;
    // Comparing the whole set of names also proves that the temporary file is gone after a
    // successful replace.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"store.sundrelane"}) << c.name;
  }
}

TEST(Files, ReplaceWorksOnARelativeTargetInTheCurrentFolder) {
  orvik::test::TempDir dir;
  const fs::path previous = fs::current_path();
  // The bare name used below has an empty parent path, so the folder for the temporary file and
  // the rename has to be taken from the working directory.
  fs::current_path(dir.path());
  Files::replaceAtomically("relative.txt", "here");
  fs::current_path(previous);
  EXPECT_EQ(readText(dir / "relative.txt"), "here");
}

TEST(Files, ReplaceSwapsASymbolicLinkForAFileAndLeavesItsTargetAlone) {
  orvik::test::TempDir dir;
  writeText(dir / "elsewhere", "keep");
  fs::create_symlink(dir / "elsewhere", dir / "link");
  Files::replaceAtomically(dir / "link", "new");
  // is_symlink looks at the entry itself. A rename replaces the link, whereas opening the path for
  // writing would follow it and put "new" into "elsewhere".
  EXPECT_FALSE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(readText(dir / "link"), "new");
  EXPECT_EQ(readText(dir / "elsewhere"), "keep");
}

// The cases fail at different stages: checking the path, opening the folder, writing and renaming.
// In each one the kind names the stage and errno gives the cause.
TEST(Files, FailedReplaceLeavesTheTargetAndNoTemporaryFile) {
  using C = FileWriteError::Case;
  struct Case {
    const char* name;
    // Prepares the folder and gives the target to write.
    std::function<fs::path(const orvik::test::TempDir&)> prepare;
    std::string bytes;
    C expected;
    int expectedErrno;
  };
  const Case cases[] = {
      {"target is a folder",
       [](const orvik::test::TempDir& dir) {
         // A file cannot be renamed over a folder, so this fails only after the temporary file was
         // written. The file inside lets the comparison of trees show that the folder's content
         // survived.
         fs::create_directory(dir / "target");
         writeText(dir / "target" / "inside", "kept");
         return dir / "target";
       },
       "new", C::rename, EISDIR},
      {"folder is missing", [](const orvik::test::TempDir& dir) { return dir / "missing" / "target"; }, "new",
       C::openFolder, ENOENT},
      {"folder is a file",
       [](const orvik::test::TempDir& dir) {
         // A regular file stands where a folder is needed, which gives ENOTDIR and not the ENOENT
         // of the missing folder.
         writeText(dir / "plain", "kept");
         return dir / "plain" / "target";
       },
       "new", C::openFolder, ENOTDIR},
      {"no file name", [](const orvik::test::TempDir& dir) { return dir.path() / ""; }, "new", C::invalidPath, EINVAL},
      {"dot dot", [](const orvik::test::TempDir& dir) { return dir / ".."; }, "new", C::invalidPath, EINVAL},
      {"write cut short",
       [](const orvik::test::TempDir& dir) {
         // The 65536 bytes of this case pass the limit of 4096 set below, so the write breaks off
         // midway. The old content can only survive if the new bytes went to another file first.
         writeText(dir / "target", "old content");
         return dir / "target";
       },
       std::string(64 * 1024, 'x'), C::write, EFBIG},
  };
  for (const auto& c : cases) {
    orvik::test::TempDir dir;
    const fs::path target = c.prepare(dir);
    // Taken after the case has set up its folder and before the call, so that any difference later
    // comes from the failed replace.
    const auto before = treeOf(dir.path());
    std::optional<FileWriteError> error;
    {
      // The limit covers regular files written by the whole process, redirected test output
      // included, so the inner scope lifts it before an expectation can print.
      const FileSizeLimit limit(4096);  // nothing but the write under test runs below it
      try {
        Files::replaceAtomically(target, c.bytes);
      } catch (const FileWriteError& thrown) {
        error = thrown;
      }
    }
    // ASSERT and not EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(error->kind(), c.expected) << c.name;
    EXPECT_EQ(error->errorNumber(), c.expectedErrno) << c.name;
    // The error must name the path the caller gave and not that of the temporary file.
    EXPECT_EQ(error->path(), target) << c.name;
    EXPECT_STRNE(error->what(), "") << c.name;
    EXPECT_EQ(treeOf(dir.path()), before) << c.name;  // target untouched, no temporary file left behind
  }
}

// A result of nullopt means that there is no file, while an exception means that something is
// there but cannot be read. A caller can thus start afresh on the first without losing data on the
// second.
TEST(Files, ReadTellsNoFileFromAFileThatCannotBeRead) {
  using C = FileReadError::Case;
  struct Case {
    const char* name;
    std::function<fs::path(const orvik::test::TempDir&)> prepare;
    std::optional<std::string> content;  // nothing: no file
    std::optional<C> error;
  };
  const Case cases[] = {
      {"missing file", [](const orvik::test::TempDir& dir) { return dir / "none"; }, std::nullopt, std::nullopt},
      {"missing folder", [](const orvik::test::TempDir& dir) { return dir / "no" / "none"; }, std::nullopt,
       std::nullopt},
      {"dangling link",
       [](const orvik::test::TempDir& dir) {
         // Following the link ends at a missing name, so a dangling link counts as no file.
         fs::create_symlink(dir / "gone", dir / "link");
         return dir / "link";
       },
       std::nullopt, std::nullopt},
      {"empty file",
       [](const orvik::test::TempDir& dir) {
         writeText(dir / "empty", "");
         return dir / "empty";
       },
       std::string(), std::nullopt},
      {"binary file",
       [](const orvik::test::TempDir& dir) {
         // The NUL would cut a C string short and the line ends would suffer from text conversion;
         // the explicit length of 4 keeps all of them in the expected value.
         writeText(dir / "sealed", std::string("\x00\xff\n\r", 4));
         return dir / "sealed";
       },
       std::string("\x00\xff\n\r", 4), std::nullopt},
      {"large file",
       [](const orvik::test::TempDir& dir) {
         // At 307200 bytes this is large enough that a reader with a small fixed buffer has to
         // loop and join the parts.
         writeText(dir / "large", std::string(300 * 1024, 'a'));
         return dir / "large";
       },
       std::string(300 * 1024, 'a'), std::nullopt},
      {"link to a file",
       [](const orvik::test::TempDir& dir) {
         writeText(dir / "real", "via link");
         fs::create_symlink(dir / "real", dir / "link");
         return dir / "link";
       },
       "via link", std::nullopt},
      {"folder",
       [](const orvik::test::TempDir& dir) {
         fs::create_directory(dir / "folder");
         return dir / "folder";
       },
       std::nullopt, C::notAFile},
      {"named pipe",
       [](const orvik::test::TempDir& dir) {
         ::mkfifo((dir / "pipe").c_str(), 0600);
         // Nobody writes to this pipe, so a plain blocking open for reading would hang the test.
         // The type has to be found without waiting for a writer.
         return dir / "pipe";
       },
       std::nullopt, C::notAFile},
      {"path through a file",
       [](const orvik::test::TempDir& dir) {
         // The system reports ENOTDIR here, and unlike ENOENT that is an error and not "no file".
         writeText(dir / "plain", "x");
         return dir / "plain" / "inside";
       },
       std::nullopt, C::open},
  };
  for (const auto& c : cases) {
    orvik::test::TempDir dir;
    const fs::path path = c.prepare(dir);
    try {
      EXPECT_EQ(Files::readFile(path), c.content) << c.name;
      // Reached only when the read returned. It catches a case that should have thrown, as the
      // catch block below would then never run.
      EXPECT_FALSE(c.error.has_value()) << c.name << ": no error";
    } catch (const FileReadError& error) {
      EXPECT_EQ(std::optional(error.kind()), c.error) << c.name;
      EXPECT_NE(error.errorNumber(), 0) << c.name;
    }
  }
}

TEST(Files, SetAsideNamesTheFileAfterTheTimeAndCountsOnAClash) {
  struct Case {
    const char* name;
    Date now;
    std::vector<std::string> taken;  // names already in the folder; "/" at the end makes a folder
    std::string expected;
  };
  // The time is in UTC with dashes in place of colons. On a clash a counter is added, starting at
  // 2 because the plain name counts as the first.
  const std::string base = "send-ledger.sundrelane.unreadable-2026-03-01T09-30-00Z";
  // Parts of a second are rounded down: at(-1, 500) is -0.5 s and becomes 23:59:59 of the day
  // before, where cutting towards zero would give 1970-01-01T00-00-00Z. With the plain name and
  // "-3" taken, the lowest free number is used, which is "-2".
  const Case cases[] = {
      {"free name", at(k2026_03_01_093000), {}, base},
      {"whole seconds", at(k2026_03_01_093000, 750), {}, base},
      {"before 1970", at(-1, 500), {}, "send-ledger.sundrelane.unreadable-1969-12-31T23-59-59Z"},
      {"first clash", at(k2026_03_01_093000), {base}, base + "-2"},
      {"second clash", at(k2026_03_01_093000), {base, base + "-2"}, base + "-3"},
      {"clash with a folder", at(k2026_03_01_093000), {base + "/"}, base + "-2"},
      {"gap in the counter", at(k2026_03_01_093000), {base, base + "-3"}, base + "-2"},
  };
  for (const auto& c : cases) {
    orvik::test::TempDir dir;
    const fs::path file = dir / "send-ledger.sundrelane";
    writeText(file, "damaged");
    for (const auto& name : c.taken) {
      // The slash is only a marker in the table and is cut off before the folder is made.
      if (name.back() == '/')
        fs::create_directory(dir / name.substr(0, name.size() - 1));
      else
        writeText(dir / name, "earlier");
    }
    const fs::path moved = Files::setAside(file, c.now);
    EXPECT_EQ(moved, dir / c.expected) << c.name;
    EXPECT_FALSE(fs::exists(file)) << c.name;
    EXPECT_EQ(readText(moved), "damaged") << c.name;
    // A plain rename would silently replace an earlier file of the same name, so each one taken
    // must still hold its own text.
    for (const auto& name : c.taken) {
      if (name.back() != '/') {
        EXPECT_EQ(readText(dir / name), "earlier") << c.name;
      }
    }
  }
}

TEST(Files, SetAsideOfAMissingFileFails) {
  orvik::test::TempDir dir;
  try {
    Files::setAside(dir / "none.sundrelane", at(k2026_03_01_093000));
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& error) {
    EXPECT_EQ(error.kind(), FileWriteError::Case::setAside);
    EXPECT_EQ(error.errorNumber(), ENOENT);
  }
  // The failed call must not leave behind an empty file that it made to claim the new name.
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(Files, MakeFoldersCreatesOwnerOnlyFoldersAndLeavesExistingOnes) {
  // Under this mask a folder made with mode 0777 would come out as 0755, so the 0700 expected
  // below must have been asked for.
  const UmaskGuard umask(022);
  orvik::test::TempDir dir;
  fs::create_directory(dir / "open");
  fs::permissions(dir / "open", fs::perms(0755));
  // The trailing slash gives the path an empty last part, which must neither fail nor count as one
  // more folder.
  Files::makeFolders(dir / "open" / "a" / "b/");
  EXPECT_EQ(modeOf(dir / "open"), 0755u);
  EXPECT_EQ(modeOf(dir / "open" / "a"), 0700u);
  EXPECT_EQ(modeOf(dir / "open" / "a" / "b"), 0700u);
  Files::makeFolders(dir / "open" / "a");  // already there: no error

  writeText(dir / "plain", "x");
  try {
    Files::makeFolders(dir / "plain" / "a");
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& error) {
    EXPECT_EQ(error.kind(), FileWriteError::Case::makeFolder);
  }
  try {
    // mkdir alone would say EEXIST for this path. The expected ENOTDIR shows that an existing
    // entry is accepted only if it is a folder.
    Files::makeFolders(dir / "plain");
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& error) {
    EXPECT_EQ(error.kind(), FileWriteError::Case::makeFolder);
    EXPECT_EQ(error.errorNumber(), ENOTDIR);
  }
}

TEST(Files, DataAndConfigFoldersFollowTheBaseDirectoryVariables) {
  struct Case {
    const char* name;
    const char* variable;
    const char* value;  // nullptr: unset
    fs::path (*folder)();
    std::string expected;  // below the test folder
  };
  // An "@" at the start stands for the test folder, whose path is not known when the table is
  // built. An unset, empty or relative variable falls back to the folder below HOME; only an
  // absolute path is used as it is.
  const Case cases[] = {
      {"data, absolute", "XDG_DATA_HOME", "@/xdg-data", &Files::dataFolder, "xdg-data/Sundrelane"},
      {"data, unset", "XDG_DATA_HOME", nullptr, &Files::dataFolder, "home/.local/share/Sundrelane"},
      {"data, empty", "XDG_DATA_HOME", "", &Files::dataFolder, "home/.local/share/Sundrelane"},
      {"data, relative", "XDG_DATA_HOME", "relative/data", &Files::dataFolder, "home/.local/share/Sundrelane"},
      {"config, absolute", "XDG_CONFIG_HOME", "@/xdg-config", &Files::configFolder, "xdg-config/Sundrelane"},
      {"config, unset", "XDG_CONFIG_HOME", nullptr, &Files::configFolder, "home/.config/Sundrelane"},
      {"config, empty", "XDG_CONFIG_HOME", "", &Files::configFolder, "home/.config/Sundrelane"},
      {"config, relative", "XDG_CONFIG_HOME", "relative", &Files::configFolder, "home/.config/Sundrelane"},
  };
  const UmaskGuard umask(022);
  for (const auto& c : cases) {
    // Made anew for each case, so the variables are back to their outside values before the next
    // one begins.
    const EnvGuard env;
    orvik::test::TempDir dir;
    fs::create_directory(dir / "home");
    EnvGuard::set("HOME", (dir / "home").c_str());
    // Both are cleared first, so that a value from the environment of whoever runs the tests
    // cannot reach a case that sets only the other one.
    EnvGuard::set("XDG_DATA_HOME", nullptr);
    EnvGuard::set("XDG_CONFIG_HOME", nullptr);
    std::string value = c.value ? c.value : "";
    // With a test folder of /tmp/t, "@/xdg-data" becomes "/tmp/t/xdg-data".
    if (value.rfind('@', 0) == 0) value = dir.path().string() + value.substr(1);
    // Looks at c.value and not at the string, because both nullptr and "" have become an empty
    // string by now and only the first means unset.
    EnvGuard::set(c.variable, c.value ? value.c_str() : nullptr);

    const fs::path folder = c.folder();
    EXPECT_EQ(folder, dir / c.expected) << c.name;
    EXPECT_TRUE(fs::is_directory(folder)) << c.name;
    EXPECT_EQ(modeOf(folder), 0700u) << c.name;
    EXPECT_EQ(modeOf(folder.parent_path()), 0700u) << c.name;  // missing base folders are made 0700 too
    // A relative value must be ignored altogether, so no such folder may appear in the working
    // directory either.
    EXPECT_FALSE(fs::exists(fs::current_path() / "relative")) << c.name;
    EXPECT_EQ(c.folder(), folder) << c.name;  // a second call finds the same folder
  }
}

TEST(Files, ExistingDataFolderKeepsItsPermissions) {
  const EnvGuard env;
  orvik::test::TempDir dir;
  fs::create_directories(dir / "data" / "Sundrelane");
  // 0750 differs from the 0700 that new folders get, so a call that set the mode again would be
  // noticed.
  fs::permissions(dir / "data" / "Sundrelane", fs::perms(0750));
  EnvGuard::set("XDG_DATA_HOME", (dir / "data").c_str());
  EXPECT_EQ(Files::dataFolder(), dir / "data" / "Sundrelane");
  EXPECT_EQ(modeOf(dir / "data" / "Sundrelane"), 0750u);
}

TEST(Files, DataFolderThatCannotBeMadeIsAnError) {
  const EnvGuard env;
  orvik::test::TempDir dir;
  // With a regular file as HOME, no folder can be made below it, and mkdir reports ENOTDIR.
  writeText(dir / "home", "a file where the home folder should be");
  EnvGuard::set("HOME", (dir / "home").c_str());
  EnvGuard::set("XDG_DATA_HOME", nullptr);
  try {
    Files::dataFolder();
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& error) {
    EXPECT_EQ(error.kind(), FileWriteError::Case::makeFolder);
    EXPECT_EQ(error.errorNumber(), ENOTDIR);
  }
}

TEST(Files, ReplaceAtWritesIntoTheHeldFolderEvenAfterItMoved) {
  orvik::test::TempDir dir;
  fs::create_directory(dir / "folder");
  writeText(dir / "folder" / "page", "old");
  const int fd = ::open((dir / "folder").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The folder moves away and a link to another folder takes its old name: the write must follow the
  // descriptor, not the name.
  fs::rename(dir / "folder", dir / "moved");
  fs::create_directory(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", dir / "folder");
  Files::replaceAtomicallyAt(fd, "page", "new", 0644);
  ::close(fd);
  EXPECT_EQ(readText(dir / "moved" / "page"), "new");
  // Only the owner's read and write bits are compared, because this test does not fix the umask
  // that may affect the others.
  EXPECT_EQ(modeOf(dir / "moved" / "page") & 0600, 0600u);
  EXPECT_EQ(namesIn(dir / "moved"), std::set<std::string>{"page"});
  EXPECT_TRUE(namesIn(dir / "elsewhere").empty());
}

TEST(Files, ReplaceAtRefusesNamesThatLeaveTheFolder) {
  // The last name needs its length of 3, or the string would end at the NUL. A system call would
  // see just "a" and write to a file the caller did not name.
  const std::string names[] = {"", ".", "..", "a/b", "/abs", std::string("a\0b", 3)};
  for (const std::string& name : names) {
    orvik::test::TempDir dir;
    const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    try {
      Files::replaceAtomicallyAt(fd, name, "x");
      ADD_FAILURE() << "no error for " << name;
    } catch (const FileWriteError& error) {
      EXPECT_EQ(error.kind(), FileWriteError::Case::invalidPath) << name;
      // The function knows the folder only as a descriptor, so the error carries the bare name and
      // not a full path.
      EXPECT_EQ(error.path(), fs::path(name)) << name;
    }
    ::close(fd);
    EXPECT_TRUE(namesIn(dir.path()).empty()) << name;
  }
}

TEST(Files, FailedReplaceAtLeavesNoTemporaryFile) {
  orvik::test::TempDir dir;
  // Even an empty folder cannot be replaced by a file. The failure comes at the rename, when the
  // temporary file already exists and has to be removed.
  fs::create_directory(dir / "target");
  const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  try {
    Files::replaceAtomicallyAt(fd, "target", "new");
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& error) {
    EXPECT_EQ(error.kind(), FileWriteError::Case::rename);
    EXPECT_EQ(error.errorNumber(), EISDIR);
    EXPECT_EQ(error.path(), fs::path("target"));
  }
  ::close(fd);
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"target"});
}

namespace {

// What a read gave, as a word or the content: "too large" for FileReadError(read, EFBIG).
std::string readOutcome(const std::function<std::optional<std::string>()>& read) {
  try {
    return read().value_or("(no file)");
  } catch (const FileReadError& error) {
    // Other errors keep their message, so that a failed comparison shows what really happened.
    if (error.kind() == FileReadError::Case::read && error.errorNumber() == EFBIG) return "too large";
    return std::string("other error: ") + error.what();
  }
}

}  // namespace

// A sparse file reports terabytes it does not hold, and /proc reports no size at all: the limit is
// checked before anything is allocated and again as the bytes arrive. Both reads share the rule.
TEST(Files, ReadRefusesAFileLargerThanTheLimitWithoutLoadingIt) {
  struct Case {
    const char* name;
    std::function<fs::path(const orvik::test::TempDir&)> prepare;
    std::size_t maxBytes;
    std::string outcome;
  };
  // Returns a function that writes the text when the case is prepared. The text is captured by
  // copy, as the parameter is gone by then.
  const auto file = [](std::string text) {
    return [text](const orvik::test::TempDir& dir) {
      writeText(dir / "file", text);
      return dir / "file";
    };
  };
  // The limit itself is allowed: 10 bytes pass with a limit of 10 and 11 do not, and an empty file
  // passes with 0. The file in /proc gives a size of 0, so only counting the bytes as they arrive
  // can stop it at 16.
  const Case cases[] = {
      {"empty file with no room", file(""), 0, ""},
      {"exactly the limit", file("0123456789"), 10, "0123456789"},
      {"one byte over", file("0123456789!"), 10, "too large"},
      {"sparse 4 TiB file at the default limit",
       [](const orvik::test::TempDir& dir) {
         writeText(dir / "huge", "");
         // 4 shifted by 40 is 4398046511104 bytes. Growing the file leaves a hole, so it takes up
         // almost no disk space.
         fs::resize_file(dir / "huge", std::uintmax_t{4} << 40);
         return dir / "huge";
       },
       Files::defaultMaxReadBytes, "too large"},
      {"file that reports no size", [](const orvik::test::TempDir&) { return fs::path("/proc/self/status"); }, 16,
       "too large"},
  };
  for (const Case& c : cases) {
    orvik::test::TempDir dir;
    const fs::path path = c.prepare(dir);
    EXPECT_EQ(readOutcome([&] { return Files::readFile(path, c.maxBytes); }), c.outcome) << c.name;
    // The second read takes a folder descriptor and a bare name, so the path is split. /proc/self
    // is itself a link, which this open follows.
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0) << c.name;
    EXPECT_EQ(readOutcome([&] { return Files::readFileAt(folder, path.filename().string(), c.maxBytes); }), c.outcome)
        << c.name;
    ::close(folder);
  }
}

TEST(Files, ReadAtFollowsNoLinkAndStaysInTheFolder) {
  orvik::test::TempDir dir;
  writeText(dir / "page", "text");
  fs::create_symlink(dir / "page", dir / "link");
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);

  struct stat attributes {};
  EXPECT_EQ(Files::readFileAt(folder, "page", 100, &attributes), "text");
  EXPECT_EQ(attributes.st_size, 4);
  // An empty name reads as no file, whereas replaceAtomicallyAt refuses it with invalidPath.
  EXPECT_EQ(Files::readFileAt(folder, "", 100), std::nullopt);
  // The link gives ELOOP although its target lies in the same folder. The last name starts with
  // that of a real file, so cutting it at the NUL would wrongly read "page".
  const struct {
    std::string name;
    int errorNumber;
  } refused[] = {{"link", ELOOP}, {".", EINVAL}, {"..", EINVAL}, {"a/b", EINVAL}, {std::string("page\0x", 6), EINVAL}};
  for (const auto& c : refused) {
    try {
      Files::readFileAt(folder, c.name, 100);
      ADD_FAILURE() << "no error for " << c.name;
    } catch (const FileReadError& error) {
      EXPECT_EQ(error.kind(), FileReadError::Case::open) << c.name;
      EXPECT_EQ(error.errorNumber(), c.errorNumber) << c.name;
    }
  }
  ::close(folder);
}

TEST(Files, ReadIntoABufferReplacesWhatItHeldAndKeepsItWhenNothingIsThere) {
  orvik::test::TempDir dir;
  writeText(dir / "long", std::string(10000, 'x'));
  writeText(dir / "short", "abc");
  writeText(dir / "empty", "");
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);

  std::string buffer = "left over";
  struct stat attributes {};
  EXPECT_TRUE(Files::readFileAt(folder, "long", buffer, 20000, &attributes));
  EXPECT_EQ(buffer, std::string(10000, 'x'));
  EXPECT_EQ(attributes.st_size, 10000);
  // Going from 10000 bytes to 3 shows that the old tail does not stay in the buffer.
  EXPECT_TRUE(Files::readFileAt(folder, "short", buffer, 20000));
  EXPECT_EQ(buffer, "abc");
  EXPECT_FALSE(Files::readFileAt(folder, "missing", buffer, 20000));
  EXPECT_EQ(buffer, "abc") << "a missing file leaves the buffer as it was";
  // An empty file returns true and clears the buffer, which sets it apart from the missing file
  // above, where false leaves the buffer alone.
  EXPECT_TRUE(Files::readFileAt(folder, "empty", buffer, 20000));
  EXPECT_EQ(buffer, "");
  EXPECT_THROW(Files::readFileAt(folder, "long", buffer, 100), FileReadError);
  ::close(folder);
}

TEST(Files, RemovesOnlyStaleTemporariesNoWriterHolds) {
  orvik::test::TempDir dir;
  const std::string prefix(Files::temporaryPrefix);
  writeText(dir / (prefix + "left-by-a-crash"), "half");
  writeText(dir / (prefix + "being-written"), "busy");
  writeText(dir / ".other-hidden", "keep");
  writeText(dir / "page.md", "keep");
  // The prefix counts only at the start of a name, so this file has to stay.
  writeText(dir / ("x" + prefix), "keep");
  // The folder and the link carry the prefix but are not regular files, so both must survive the
  // cleaning.
  fs::create_directory(dir / (prefix + "folder"));
  fs::create_symlink(dir / "page.md", dir / (prefix + "link"));
  // A flock lock belongs to this one open of the file. The cleaner opens the file itself and so
  // meets the lock, even within the same process.
  const int held = ::open((dir / (prefix + "being-written")).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // as a writer holds its temporary file

  EXPECT_EQ(Files::removeStaleTemporaries(dir.path()), 1u);
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{prefix + "being-written", ".other-hidden", "page.md",
                                                        "x" + prefix, prefix + "folder", prefix + "link"}));
  ::close(held);
  // Closing the descriptor released the lock, so the file left over from the first pass now counts
  // as stale.
  EXPECT_EQ(Files::removeStaleTemporaries(dir.path()), 1u);  // its writer is gone now
  EXPECT_EQ(Files::removeStaleTemporaries(dir / "missing"), 0u);
}

TEST(Files, ReplaceHoldsItsTemporaryUntilTheRename) {
  orvik::test::TempDir dir;
  // Cleaning while writes run never breaks one: every write lands whole.
  std::atomic<bool> done = false;
  std::thread cleaner([&] {
    while (!done) Files::removeStaleTemporaries(dir.path());
  });
  for (int i = 0; i < 200; ++i) {
    const std::string text = "version " + std::to_string(i);
    // If the cleaner removed a temporary file before its rename, the rename would find nothing and
    // throw. Many rounds give the two threads the chance to meet at that point.
    ASSERT_NO_THROW(Files::replaceAtomically(dir / "file", text));
    EXPECT_EQ(readText(dir / "file"), text);
  }
  // Has to be set before the join, as the cleaner loops until it sees the flag.
  done = true;
  cleaner.join();
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"file"});
}

}  // namespace files_tests
