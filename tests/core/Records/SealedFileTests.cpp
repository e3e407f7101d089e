/*
 * Runs a sealed single-file store against real files in a fresh temporary folder, using a small
 * notebook document and two formats that differ in what happens to an unreadable file. Tests plant
 * a file, through the store or past it, then read, save or update and compare the result, the
 * error and the folder's bytes. Snapshots must be taken after planting and before the call under
 * test, since a refusal is proven by an unchanged folder. The last tests pass the same files
 * through Python's cryptography package to pin down the byte layout.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <thread>
#include <vector>

#include "Platform/Files.hpp"
#include "Platform/Json.hpp"
#include "Records/Conversation.hpp"
#include "Records/SealedFile.hpp"
#include "Records/SealedRecordFile.hpp"
#include "support/SetAsideFiles.hpp"
#include "support/TempDir.hpp"

namespace sealed_file_tests {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// A small document of the kind every single-file store keeps: a version, a payload, an optional date.
struct Notebook {
  std::int64_t version = 1;
  std::vector<std::string> notes;
  std::optional<Date> touched;

  bool operator==(const Notebook&) const = default;
};

void to_json(nlohmann::json& j, const Notebook& notebook) {
  j = nlohmann::json{{"version", notebook.version}, {"notes", notebook.notes}};
  Json::putOptional(j, "touched", notebook.touched);
}

// A missing or wrongly typed version or notes ends in a JsonError, while unknown keys are passed
// over; the unreadable cases and the version test below rely on both.
void from_json(const nlohmann::json& j, Notebook& notebook) {
  notebook = Notebook{Json::require<std::int64_t>(j, "version"), Json::require<std::vector<std::string>>(j, "notes"),
                      Json::optional<Date>(j, "touched")};
}

// Carries the version found in the file. It derives straight from std::exception, so no handler
// for the library's own errors in thrownBy takes it by mistake.
class NotebookError : public std::exception {
 public:
  explicit NotebookError(std::int64_t version) : version_(version) {}
  std::int64_t version() const { return version_; }
  const char* what() const noexcept override { return "newer notebook"; }

 private:
  std::int64_t version_;
};

// A store that keeps an unreadable file, and one that sets it aside.
struct KeptNotebookFile {
  using Document = Notebook;
  static constexpr std::string_view fileName = "notebook.sundrelane";
  // Bound into the seal: the same bytes do not open under another context, as the test with
  // orvik.other-store shows.
  static constexpr std::string_view context = "orvik.test-notebook";
  // The highest version that is read: 1, 0 and -7 load, while 2 is refused through newerFormat.
  static constexpr std::int64_t currentVersion = 1;
  static constexpr bool setsUnreadableFileAside = false;
  static NotebookError newerFormat(std::int64_t version) { return NotebookError(version); }
};

// Hides the base's file name and flag and inherits the rest, context included. The differing names
// let both stores work in one folder without meeting each other's file.
struct SetAsideNotebookFile : KeptNotebookFile {
  static constexpr std::string_view fileName = "ledger.sundrelane";
  static constexpr bool setsUnreadableFileAside = true;
};

Date at(std::int64_t secondsSinceEpoch, std::int64_t extraMilliseconds = 0) {
  using namespace std::chrono;
  return Date{duration_cast<Date::duration>(seconds{secondsSinceEpoch} + milliseconds{extraMilliseconds})};
}

constexpr std::int64_t k2026_03_01_093000 = 1772357400;

// A file too large to load is described by its size.
std::string readText(const fs::path& path) {
  try {
    return Files::readFile(path).value_or("(missing)");
  } catch (const FileReadError&) {
    return "(" + std::to_string(fs::file_size(path)) + " bytes)";
  }
}

void writeText(const fs::path& path, std::string_view text) { Files::replaceAtomically(path, text); }

unsigned modeOf(const fs::path& path) { return static_cast<unsigned>(fs::symlink_status(path).permissions()); }

// The folder's entries with each file's bytes, to show that nothing changed.
std::map<std::string, std::string> treeOf(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder))
    entries[entry.path().filename().string()] = entry.is_directory() ? "(folder)" : readText(entry.path());
  return entries;
}

// The type of what `action` throws, as a word.
std::string thrownBy(const std::function<void()>& action) {
  // Handlers are tried in order, so the std::exception one must stay last or it would swallow the
  // named types; "nothing" means the action returned.
  try {
    action();
  } catch (const NotebookError&) {
    return "NotebookError";
  } catch (const SealedFileError&) {
    return "SealedFileError";
  } catch (const FileReadError&) {
    return "FileReadError";
  } catch (const SecretBoxError&) {
    return "SecretBoxError";
  } catch (const JsonError&) {
    return "JsonError";
  } catch (const std::exception& error) {
    return std::string("other: ") + error.what();
  }
  return "nothing";
}

// googletest builds a new fixture for each test, so tests share no files or keys. Members are set
// up in declaration order: dir must precede folder, and key must precede box. The folder is only
// named here, not created, which the first test depends on.
class SealedFileTest : public ::testing::Test {
 protected:
  orvik::test::TempDir dir;
  Crypto::SecureBytes key = SecretBox::generateKey();
  SecretBox box{key};
  fs::path folder = dir / "Sundrelane";

  // Puts `document` in the store's file as it is, sealed as the store would.
  template <class Format>
  void plantDocument(const nlohmann::json& document) {
    // Goes past SealedFile, so no version check or setting aside happens and documents the store
    // would refuse to read can be planted. The folder need not exist yet.
    SealedRecordFile::write(folder / Format::fileName, box, Format::context, document);
  }
};

}  // namespace

// A missing file is an empty optional, not an error, and neither construction nor reading makes
// the folder.
TEST_F(SealedFileTest, ReadingWithoutAFileGivesNothingAndCreatesNothing) {
  const SealedFile<KeptNotebookFile> file(folder, box);
  EXPECT_EQ(file.read(), std::nullopt);
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SealedFileTest, SavingMakesMissingFoldersOwnerOnlyAndTheFileOwnerReadable) {
  fs::create_directory(dir / "kept");
  // Set explicitly because the mode given at creation is cut by the process's umask; 0755 must
  // then survive the save, as only folders the save makes become 0700.
  fs::permissions(dir / "kept", fs::perms(0755));
  const fs::path nested = dir / "kept" / "made" / "Sundrelane";
  SealedFile<KeptNotebookFile> file(nested, box);
  EXPECT_EQ(file.save(Notebook{1, {"first"}, std::nullopt}), SealedFileWrite{});

  EXPECT_EQ(file.path(), nested / "notebook.sundrelane");
  EXPECT_EQ(modeOf(dir / "kept"), 0755u);
  EXPECT_EQ(modeOf(dir / "kept" / "made"), 0700u);
  EXPECT_EQ(modeOf(nested), 0700u);
  EXPECT_EQ(modeOf(file.path()), 0600u);
  EXPECT_EQ(file.read(), (Notebook{1, {"first"}, std::nullopt}));
}

TEST_F(SealedFileTest, SavedDocumentReadsBackWithWholeSecondsAndReplacesTheOldOne) {
  SealedFile<KeptNotebookFile> file(folder, box);
  file.save(Notebook{1, {"old"}, std::nullopt});
  // The 750 milliseconds are dropped on the way to disk, not rounded: 09:30:00.750 comes back as
  // 09:30:00.
  file.save(Notebook{1, {"a", "b"}, at(k2026_03_01_093000, 750)});
  EXPECT_EQ(file.read(), (Notebook{1, {"a", "b"}, at(k2026_03_01_093000)}));
  EXPECT_EQ(treeOf(folder).size(), 1u) << "no temporary file stays behind";
}

// An entry is removed only when it carries the temporary prefix, is a regular file and no one
// holds its lock. The other planted entries each fail one of these tests.
TEST_F(SealedFileTest, TheFirstWriteRemovesTheFoldersStaleTemporariesAndNothingElse) {
  const std::string prefix(Files::temporaryPrefix);
  const std::string stale = prefix + "00000000-0000-4000-8000-000000000001";  // a killed writer's
  const std::string held = prefix + "00000000-0000-4000-8000-000000000002";   // a live writer's
  fs::create_directories(folder);
  writeText(folder / stale, "cut short");
  writeText(folder / held, "being written");
  writeText(folder / ".kept", "no temporary");
  writeText(folder / ("x" + prefix), "no temporary");
  fs::create_directory(folder / (prefix + "folder"));
  fs::create_symlink(folder / ".kept", folder / (prefix + "link"));
  // flock belongs to the open file description, so a lock taken through this separate open stands
  // against one the store tries, although both run in one process.
  const int holder = ::open((folder / held).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);  // as a writer holds its temporary file until the rename

  SealedFile<KeptNotebookFile> file(folder, box);
  std::map<std::string, std::string> expected = treeOf(folder);
  EXPECT_EQ(file.read(), std::nullopt);
  EXPECT_EQ(treeOf(folder), expected) << "a read changes nothing";

  file.save(Notebook{1, {"x"}, std::nullopt});
  expected.erase(stale);
  expected["notebook.sundrelane"] = readText(file.path());
  EXPECT_EQ(treeOf(folder), expected);

  ::close(holder);  // that writer died: a store that shares the folder removes its leftover at its first update
  // Closing the descriptor gave up the lock, so the held file now counts as stale. This store
  // writes ledger.sundrelane, which shows that the clean-up goes by folder and prefix, not by the
  // store's own file.
  SealedFile<SetAsideNotebookFile> other(folder, box);
  other.update([](std::optional<Notebook>) { return Notebook{}; });
  EXPECT_FALSE(fs::exists(folder / held));
  EXPECT_TRUE(fs::exists(folder / ".kept"));
  EXPECT_TRUE(fs::is_directory(folder / (prefix + "folder")));
  EXPECT_TRUE(fs::is_symlink(folder / (prefix + "link")));
}

TEST_F(SealedFileTest, TheFileIsOneRecordSealedUnderTheStoresOwnContext) {
  SealedFile<KeptNotebookFile> file(folder, box);
  file.save(Notebook{1, {"x"}, at(k2026_03_01_093000)});
  const Bytes sealed = bytesOf(readText(file.path()));
  // The context is written out rather than taken from the format, so a changed constant, which
  // would cut the store off from files already written, fails here.
  const nlohmann::json json = SealedRecordFile::open(box, "orvik.test-notebook", sealed);
  EXPECT_EQ(json, nlohmann::json::parse(R"({"version":1,"notes":["x"],"touched":"2026-03-01T09:30:00Z"})"));
  EXPECT_THROW(SealedRecordFile::open(box, "orvik.other-store", sealed), SecretBoxError);
}

TEST_F(SealedFileTest, ReadsVersionsUpToTheCurrentOne) {
  for (std::int64_t version : {1, 0, -1, -7}) {
    // The version comes back as stored, not raised to 1, and the unknown key is ignored. In
    // nlohmann's lists {"n"} becomes an array, while pairs that start with a string become an
    // object.
    plantDocument<KeptNotebookFile>({{"version", version}, {"notes", {"n"}}, {"unknownKey", true}});
    EXPECT_EQ(SealedFile<KeptNotebookFile>(folder, box).read(), (Notebook{version, {"n"}, std::nullopt})) << version;
  }
}

TEST_F(SealedFileTest, RefusesANewerFileAndLeavesItByteForByte) {
  // The second version is 1099511627776, which a 32-bit version field would lose on the way into
  // the error.
  for (std::int64_t version : {std::int64_t{2}, std::int64_t{1} << 40}) {
    SCOPED_TRACE(version);
    // A newer document need not decode with today's fields; it is still refused as newer.
    plantDocument<SetAsideNotebookFile>({{"version", version}, {"pages", 3}});
    plantDocument<KeptNotebookFile>({{"version", version}, {"notes", {"n"}}});
    const auto before = treeOf(folder);

    SealedFile<KeptNotebookFile> kept(folder, box);
    SealedFile<SetAsideNotebookFile> setAside(folder, box);
    // The callback of the last action throws a std::logic_error, which the handler below does not
    // take, so reaching it fails the test: the version is checked before the change is called. The
    // format that sets files aside must leave a newer one in place too.
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { kept.read(); }, [&] { kept.save(Notebook{}); }, [&] { setAside.read(); },
             [&] { setAside.save(Notebook{}); },
             [&] { setAside.update([](std::optional<Notebook>) -> Notebook { throw std::logic_error("called"); }); }}) {
      try {
        action();
        ADD_FAILURE() << "no error";
      } catch (const NotebookError& error) {
        EXPECT_EQ(error.version(), version);
      }
    }
    EXPECT_EQ(treeOf(folder), before);
  }
}

namespace {

struct UnreadableCase {
  std::string name;
  std::function<void(const fs::path& file, const SecretBox& box, std::string_view context)> plant;
  std::string readError;
};

std::vector<UnreadableCase> unreadableCases() {
  // Seals the text correctly, so the box opens and the failure comes from the JSON. The closure
  // keeps only a view: the text must outlive it, as the string literals passed here do.
  const auto sealText = [](std::string_view text) {
    return [text](const fs::path& file, const SecretBox& box, std::string_view context) {
      writeText(file, stringOf(box.seal(bytesOf(text), context)));
    };
  };
  // Three stages can fail: opening the seal gives SecretBoxError, parsing or decoding gives
  // JsonError, and reading the bytes from disk gives FileReadError.
  return {
      {"not a sealed record", [](const fs::path& file, const SecretBox&, std::string_view) { writeText(file, "{}"); },
       "SecretBoxError"},
      {"empty file", [](const fs::path& file, const SecretBox&, std::string_view) { writeText(file, ""); },
       "SecretBoxError"},
      {"sealed under another key",
       [](const fs::path& file, const SecretBox&, std::string_view context) {
         const SecretBox other(SecretBox::generateKey());
         SealedRecordFile::write(file, other, context, {{"version", 1}, {"notes", nlohmann::json::array()}});
       },
       "SecretBoxError"},
      {"another store's file",
       [](const fs::path& file, const SecretBox& box, std::string_view) {
         SealedRecordFile::write(file, box, "orvik.other-store", {{"version", 1}, {"notes", nlohmann::json::array()}});
       },
       "SecretBoxError"},
      {"no JSON inside", sealText("version: 1"), "JsonError"},
      {"JSON that is no object", sealText("[1]"), "JsonError"},
      {"no version", sealText(R"({"notes":[]})"), "JsonError"},
      {"version that is no integer", sealText(R"({"version":"1","notes":[]})"), "JsonError"},
      {"payload that does not decode", sealText(R"({"version":1,"notes":[5]})"), "JsonError"},
      {"a folder in its place",
       [](const fs::path& file, const SecretBox&, std::string_view) { fs::create_directory(file); }, "FileReadError"},
      {"a sparse file too large to read",
       [](const fs::path& file, const SecretBox&, std::string_view) {
         writeText(file, "");
         // Extending the empty file writes no data, so on a file system with sparse files it
         // reports 4398046511104 bytes while taking next to no space.
         fs::resize_file(file, std::uintmax_t{4} << 40);
       },
       "FileReadError"},
  };
}

}  // namespace

// Reading passes the original error on, while save and update wrap it in a SealedFileError,
// because they stopped to protect the old bytes.
TEST_F(SealedFileTest, KeepsAnUnreadableFileAndRefusesToSaveOverIt) {
  for (const UnreadableCase& c : unreadableCases()) {
    SCOPED_TRACE(c.name);
    orvik::test::TempDir caseDir;
    const fs::path caseFolder = caseDir / "Sundrelane";
    fs::create_directory(caseFolder);
    c.plant(caseFolder / KeptNotebookFile::fileName, box, KeptNotebookFile::context);
    const auto before = treeOf(caseFolder);

    SealedFile<KeptNotebookFile> file(caseFolder, box);
    EXPECT_EQ(thrownBy([&] { file.read(); }), c.readError);
    EXPECT_EQ(thrownBy([&] { file.save(Notebook{1, {"new"}, std::nullopt}); }), "SealedFileError");
    try {
      file.update([](std::optional<Notebook>) { return Notebook{}; });
    } catch (const SealedFileError& error) {
      EXPECT_EQ(error.kind(), SealedFileError::Case::keptUnreadableFile);
      EXPECT_EQ(thrownBy([&] { std::rethrow_exception(error.cause()); }), c.readError);
      EXPECT_NE(std::string(error.what()).find("kept and not replaced"), std::string::npos);
    }
    EXPECT_EQ(treeOf(caseFolder), before);
  }
}

TEST_F(SealedFileTest, SetsAnUnreadableFileAsideUnderAStampedNameBeforeWriting) {
  // Dashes stand in for the time's colons: ledger.sundrelane.unreadable-2026-03-01T09-30-00Z
  // matches.
  const std::regex stamped(R"(ledger\.sundrelane\.unreadable-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ)");
  for (const UnreadableCase& c : unreadableCases()) {
    SCOPED_TRACE(c.name);
    orvik::test::TempDir caseDir;
    const fs::path caseFolder = caseDir / "Sundrelane";
    fs::create_directory(caseFolder);
    const fs::path target = caseFolder / SetAsideNotebookFile::fileName;
    c.plant(target, box, SetAsideNotebookFile::context);
    // Works for the folder case too, and gives the size for the sparse file, so the comparison
    // after the save covers each planted kind.
    const std::string oldBytes = fs::is_regular_file(target) ? readText(target) : "(folder)";

    SealedFile<SetAsideNotebookFile> file(caseFolder, box);
    const SealedFileWrite written = file.save(Notebook{1, {"fresh"}, std::nullopt});

    ASSERT_TRUE(written.setAsideFile.has_value());
    EXPECT_TRUE(std::regex_match(written.setAsideFile->filename().string(), stamped)) << *written.setAsideFile;
    EXPECT_EQ(written.setAsideFile->parent_path(), caseFolder);
    EXPECT_EQ(fs::is_regular_file(*written.setAsideFile) ? readText(*written.setAsideFile) : "(folder)", oldBytes);
    EXPECT_EQ(file.read(), (Notebook{1, {"fresh"}, std::nullopt}));
    EXPECT_EQ(file.save(Notebook{1, {"again"}, std::nullopt}), SealedFileWrite{}) << "a readable file stays";
  }
}

TEST_F(SealedFileTest, ASecondSetAsideNeverReplacesTheFirst) {
  SealedFile<SetAsideNotebookFile> file(folder, box);
  fs::create_directory(folder);
  writeText(file.path(), "first unreadable");
  // Both saves can fall within the same second, where the stamp alone would be equal, so the store
  // has to find a free name for the second.
  const SealedFileWrite first = file.save(Notebook{});
  writeText(file.path(), "second unreadable");
  const SealedFileWrite second = file.save(Notebook{});

  ASSERT_TRUE(first.setAsideFile && second.setAsideFile);
  EXPECT_NE(*first.setAsideFile, *second.setAsideFile);
  EXPECT_EQ(readText(*first.setAsideFile), "first unreadable");
  EXPECT_EQ(readText(*second.setAsideFile), "second unreadable");
  EXPECT_EQ(orvik::test::setAsideFilesIn(folder).size(), 2u);
}

TEST_F(SealedFileTest, UpdateChangesWhatIsStored) {
  SealedFile<SetAsideNotebookFile> file(folder, box);
  std::vector<std::optional<Notebook>> seen;
  // Returns the change for update. The note is copied because the closure outlives the parameter,
  // while seen is shared so the test can check what update passed in.
  const auto append = [&](std::string note) {
    return [&seen, note](std::optional<Notebook> current) {
      seen.push_back(current);
      Notebook next = current.value_or(Notebook{});
      next.notes.push_back(note);
      return next;
    };
  };
  file.update(append("one"));
  file.update(append("two"));
  EXPECT_EQ(seen, (std::vector<std::optional<Notebook>>{std::nullopt, Notebook{1, {"one"}, std::nullopt}}));

  // After setting an unreadable file aside the change starts from nothing.
  writeText(file.path(), "unreadable");
  seen.clear();
  EXPECT_TRUE(file.update(append("three")).setAsideFile.has_value());
  EXPECT_EQ(seen, (std::vector<std::optional<Notebook>>{std::nullopt}));
  EXPECT_EQ(file.read(), (Notebook{1, {"three"}, std::nullopt}));
}

TEST_F(SealedFileTest, AFailedChangeWritesNothing) {
  SealedFile<KeptNotebookFile> file(folder, box);
  file.save(Notebook{1, {"kept"}, std::nullopt});
  const auto before = treeOf(folder);
  // The exception of the change reaches the caller unwrapped. The return type is spelled out
  // because a body that only throws would deduce void.
  EXPECT_THROW(file.update([](std::optional<Notebook>) -> Notebook { throw std::runtime_error("no"); }),
               std::runtime_error);
  EXPECT_EQ(treeOf(folder), before);
}

// Reading, changing and writing must form one locked step. If two threads read the same notes
// before either wrote, one note would vanish and the total would fall below 6 * 15 = 90.
TEST_F(SealedFileTest, ConcurrentUpdatesRunOneAtATimeAndLoseNothing) {
  SealedFile<KeptNotebookFile> file(folder, box);
  constexpr int kThreads = 6;
  constexpr int kEach = 15;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&file, t] {
      for (int i = 0; i < kEach; ++i)
        file.update([&](std::optional<Notebook> current) {
          Notebook next = current.value_or(Notebook{});
          next.notes.push_back(std::to_string(t) + "." + std::to_string(i));
          return next;
        });
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(file.read()->notes.size(), static_cast<std::size_t>(kThreads * kEach));
}

// Encoding happens before the file is touched, so the failure costs nothing.
TEST_F(SealedFileTest, AWriteThatCannotHappenLeavesTheEarlierFileWhole) {
  SealedFile<KeptNotebookFile> file(folder, box);
  file.save(Notebook{1, {"kept"}, std::nullopt});
  const auto before = treeOf(folder);
  // A string that is not UTF-8 cannot be encoded; nothing is written.
  EXPECT_THROW(file.save(Notebook{1, {std::string("\xff\xfe")}, std::nullopt}), JsonError);
  EXPECT_EQ(treeOf(folder), before);
}

// A sealed file must open in any correct AES-256-GCM implementation, and ours must open theirs: Python's
// `cryptography` reads and writes the real files, with the real context texts.
namespace {

// Fixes the layout: 12 nonce bytes, then the ciphertext with its 16-byte tag at the end, and the
// context as associated data. A failed tag check exits with 3, so the tests can tell it from a
// script that broke.
constexpr const char* kPythonSealedFile = R"(import os, sys
from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

mode, key_hex, context, sealed_path, plain_path = sys.argv[1:6]
box = AESGCM(bytes.fromhex(key_hex))
if mode == "open":
    data = open(sealed_path, "rb").read()
    try:
        plain = box.decrypt(data[:12], data[12:], context.encode("utf-8"))
    except InvalidTag:
        sys.exit(3)
    open(plain_path, "wb").write(plain)
else:
    nonce = os.urandom(12)
    plain = open(plain_path, "rb").read()
    open(sealed_path, "wb").write(nonce + box.encrypt(nonce, plain, context.encode("utf-8")))
)";

std::string hexOf(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

// Runs the script; gives its exit status (0 done, 3 the record did not open), or -1 when it could not run.
int runPython(const orvik::test::TempDir& dir, const std::string& mode, const Crypto::SecureBytes& key,
              std::string_view context, const fs::path& sealed, const fs::path& plain) {
  const fs::path script = dir / "sealed_file.py";
  if (!fs::exists(script)) writeText(script, kPythonSealedFile);
  // The shell splits this line, so paths and context stand in single quotes and must hold none
  // themselves. The order matches sys.argv[1:6] in the script.
  const std::string command = std::string("'") + ORVIK_PYTHON + "' '" + script.string() + "' " + mode + " " +
                              hexOf(key.bytes()) + " '" + std::string(context) + "' '" + sealed.string() + "' '" +
                              plain.string() + "'";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, and WEXITSTATUS has a meaning only when WIFEXITED holds.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(SealedFileTest, StoreFilesOpenInPythonCryptographyAndTheOtherWayRound) {
  SealedFile<KeptNotebookFile> file(folder, box);
  const Notebook ours{1, {"ours", "é ✓"}, at(k2026_03_01_093000)};
  file.save(ours);

  const fs::path plain = dir / "plain.json";
  ASSERT_EQ(runPython(dir, "open", key, KeptNotebookFile::context, file.path(), plain), 0);
  EXPECT_EQ(nlohmann::json::parse(readText(plain)), nlohmann::json(ours));
  EXPECT_EQ(runPython(dir, "open", key, "orvik.other-store", file.path(), plain), 3);

  const Notebook theirs{1, {"theirs"}, at(k2026_03_01_093000 + 60)};
  writeText(plain, nlohmann::json(theirs).dump());
  ASSERT_EQ(runPython(dir, "seal", key, KeptNotebookFile::context, file.path(), plain), 0);
  // The script rewrote the file behind the store's back; read must take it from disk.
  EXPECT_EQ(file.read(), theirs);
}

TEST_F(SealedFileTest, ConversationFilesOpenInPythonCryptographyAndTheOtherWayRound) {
  Conversation conversation = Conversation::make(Uuid::random(), "Plans", at(k2026_03_01_093000),
                                                 Sensitivity::sensitive, {{Role::user, "hello", std::nullopt, 2}},
                                                 true, std::nullopt);
  // SealedRecordFile writes what it is given, so the version that the transcript store would stamp
  // is set by hand.
  conversation.formatVersion = 1;
  // One identifier text serves as sealing context and file name, which ties a chat's bytes to its
  // name.
  const std::string context = conversation.id.string();
  const fs::path chatFile = folder / (context + ".sundrelane");
  SealedRecordFile::write(chatFile, box, context, conversation);

  const fs::path plain = dir / "chat.json";
  ASSERT_EQ(runPython(dir, "open", key, context, chatFile, plain), 0);
  EXPECT_EQ(Json::decode<Conversation>(nlohmann::json::parse(readText(plain))), conversation);
  EXPECT_EQ(runPython(dir, "open", key, Uuid::random().string(), chatFile, plain), 3);

  conversation.title = "Sealed in Python";
  writeText(plain, nlohmann::json(conversation).dump());
  ASSERT_EQ(runPython(dir, "seal", key, context, chatFile, plain), 0);
  EXPECT_EQ(Json::decode<Conversation>(*SealedRecordFile::read(chatFile, box, context)), conversation);
  EXPECT_THROW(SealedRecordFile::read(chatFile, box, Uuid::random().string()), SecretBoxError);
}

}  // namespace sealed_file_tests
