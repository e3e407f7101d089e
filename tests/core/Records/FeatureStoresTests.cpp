// The common rules of every single-file feature store, one table over all of them: a file reads back
// equal, a newer file is refused and kept, an unreadable file is set aside or kept, and a writer killed
// mid-write never leaves a file that fails to open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Calendar/EventStore.hpp"
#include "Calendar/TodoStore.hpp"
#include "Feeds/FeedStore.hpp"
#include "Friends/FriendsStore.hpp"
#include "Mail/MailStore.hpp"
#include "Notes/NoteStore.hpp"
#include "Platform/Files.hpp"
#include "Records/SealedRecordFile.hpp"
#include "support/KillLoop.hpp"
#include "support/TempDir.hpp"
#include "support/TestDates.hpp"

namespace feature_stores_tests {

using namespace sundrelane;
namespace fs = std::filesystem;
using orvik::test::at;
using orvik::test::k2026_03_01_093000;

namespace {

// One store seen through what every store shares. `save(n)` writes sample n (whole-second dates, so it
// reads back equal); `loads()` tells which sample the store reads back: -1 for the empty value of a
// missing file, -2 for anything else. A failure to load throws.
struct StoreCase {
  // Shown in the trace of each failed check. It need not match the file name: "mailbox" is kept in
  // mail-test.sundrelane.
  std::string name;
  // Taken from the store's own path(), so the tests read, spoil and compare the same file that the
  // store uses.
  std::string fileName;
  // The label the file is sealed under. The same box with another label must fail to open it.
  std::string context;
  // Decides what save() must do with an existing file it cannot read. When true, the old bytes
  // move to a dated name and the save goes through; when false, save() throws keptUnreadableFile
  // and the folder stays as it was.
  bool setsUnreadableFileAside = false;
  // Builds a new store on each call, so a later loads() can only find what reached the disk.
  std::function<void(const fs::path& folder, const SecretBox& box, int n)> save;
  std::function<int(const fs::path& folder, const SecretBox& box)> loads;
  // The version carried by the store's newer-format error that `action` throws; nothing when it throws none.
  std::function<std::optional<std::int64_t>(const std::function<void()>& action)> newerVersion;
};

// Catches only `Error`. An exception of another type passes through and fails the test, so nullopt
// means that the action ended without throwing.
template <class Error>
std::optional<std::int64_t> newerVersionOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.version();
  }
  return std::nullopt;
}

// A case for `Store`, whose `load()` gives `Loaded`, from two samples and what a missing file loads as.
template <class Store, class Error, class Value, class Loaded>
StoreCase storeCase(std::string name, std::string context, bool setsAside, std::vector<Value> samples, Loaded empty) {
  StoreCase c;
  c.name = std::move(name);
  // The store is built on "/" with a throwaway key only to ask for its path, and just the last
  // part of that path is kept.
  c.fileName = fs::path(Store(fs::path("/"), SecretBox(SecretBox::generateKey())).path()).filename().string();
  c.context = std::move(context);
  c.setsUnreadableFileAside = setsAside;
  // The samples are captured by value because the case outlives this call. An n outside the
  // samples makes at() throw instead of reading past the end.
  c.save = [samples](const fs::path& folder, const SecretBox& box, int n) {
    Store store(folder, box);
    store.save(samples.at(static_cast<std::size_t>(n)));
  };
  c.loads = [samples, empty](const fs::path& folder, const SecretBox& box) {
    // Loaded can differ from Value: the friends and mailbox stores load an optional, with nullopt
    // for a missing file. That is why each sample is converted to Loaded before it is compared.
    const Loaded loaded = Store(folder, box).load();
    // The empty value is tested first, so a sample equal to it would be reported as -1. Samples
    // must therefore hold something.
    if (loaded == empty) return -1;
    // The first match wins. The two samples of a store have to differ, or sample 1 would be
    // reported as 0 and the tests that save it would fail.
    for (std::size_t i = 0; i < samples.size(); ++i)
      if (loaded == Loaded(samples[i])) return static_cast<int>(i);
    return -2;
  };
  // Taking the address of the instance hides the error type, which lets stores with different
  // error classes sit in one vector.
  c.newerVersion = &newerVersionOf<Error>;
  return c;
}

// Samples large enough that a write takes a while, so that kills land inside writes.
constexpr int kSampleSize = 60;

// Builds one case for each store, with two samples apiece. The order matters:
// NamesAndLabelsAreTheirOwn compares file names by index, so a new store needs its name at the
// same place in that test's list.
std::vector<StoreCase> storeCases() {
  std::vector<StoreCase> cases;
  {
    std::vector<CalendarState> samples(2);
    for (int s = 0; s < 2; ++s)
      for (int i = 0; i < kSampleSize; ++i) {
        CalendarEvent event = CalendarEvent::make("Event " + std::to_string(s) + "." + std::to_string(i),
                                                  at(k2026_03_01_093000 + i), at(k2026_03_01_093000 + i + 60), i % 2);
        // 86400 seconds is one day, so the repeat ends a day after the base time, again on a whole
        // second.
        event.repeatUntil = at(k2026_03_01_093000 + 86400);
        samples[s].events.push_back(event);
      }
    cases.push_back(storeCase<EventStore, EventStoreError>("calendar", "orvik.calendar", true, samples, CalendarState{}));
  }
  {
    std::vector<std::vector<TodoItem>> samples(2);
    for (int s = 0; s < 2; ++s)
      for (int i = 0; i < kSampleSize; ++i)
        samples[s].push_back(TodoItem::make("To-do " + std::to_string(s) + "." + std::to_string(i), "chat",
                                            Uuid::random(), std::nullopt, at(k2026_03_01_093000 + i)));
    cases.push_back(storeCase<TodoStore, TodoError>("to-dos", "orvik.todos", false, samples, std::vector<TodoItem>{}));
  }
  {
    std::vector<std::vector<Note>> samples(2);
    for (int s = 0; s < 2; ++s)
      for (int i = 0; i < kSampleSize; ++i) {
        Note note = Note::make("# Note " + std::to_string(s) + "\nbody " + std::to_string(i), at(k2026_03_01_093000 + i));
        // Every third note (0, 3, ... 57, so 20 of the 60) is marked as a plain file and then
        // passed through forEncryptedFile(). The sample keeps the result of that call, because
        // that is what the loaded note is compared with.
        if (i % 3 == 0) {
          note.storage = NoteStorage::plainFile;
          note.fileName = "note-" + std::to_string(i) + ".md";
          note = note.forEncryptedFile();
        }
        samples[s].push_back(note);
      }
    cases.push_back(storeCase<NoteStore, NoteError>("notes", "orvik.notes", false, samples, std::vector<Note>{}));
  }
  {
    std::vector<FeedState> samples(2);
    for (int s = 0; s < 2; ++s) {
      Feed feed = Feed::make("https://example.com/" + std::to_string(s), "Feed");
      // Feed::make is given no time, so the date is set by hand to a whole second that reads back
      // equal.
      feed.addedAt = at(k2026_03_01_093000);
      samples[s].feeds.push_back(feed);
      ParsedFeed parsed{"Feed " + std::to_string(s), {}};
      // Item i is dated i seconds before the base time, so the list runs from newest to oldest.
      for (int i = 0; i < kSampleSize; ++i)
        parsed.items.push_back(ParsedItem{std::to_string(i), "Item", "https://example.com/a/" + std::to_string(i),
                                          at(k2026_03_01_093000 - i), "Summary " + std::to_string(i)});
      // The items enter the state through merge() under the id of the feed added above, so the
      // feed has to be made first.
      samples[s].merge(parsed, feed.id, at(k2026_03_01_093000));
    }
    cases.push_back(storeCase<FeedStore, FeedStoreError>("feeds", "orvik.feed", true, samples, FeedState{}));
  }
  {
    std::vector<FriendsBox> samples;
    for (int s = 0; s < 2; ++s) {
      FriendsBox box = FriendsBox::starter(at(k2026_03_01_093000));
      // The messages go round chats 0 to 3, and those with an odd i carry the id of friends[1].
      // The starter box therefore has to hold at least four chats and two friends.
      for (int i = 0; i < kSampleSize; ++i)
        box.post("Message " + std::to_string(i), box.chats[static_cast<std::size_t>(i % 4)].id,
                 i % 2 ? std::optional(box.friends[1].id) : std::nullopt, at(k2026_03_01_093000 + i));
      samples.push_back(box);
    }
    cases.push_back(storeCase<FriendsStore, MailTestError>("friends", "orvik.friends-test", false, samples,
                                                           std::optional<FriendsBox>{}));
  }
  {
    std::vector<Mailbox> samples;
    for (int s = 0; s < 2; ++s) {
      Mailbox box = Mailbox::starter(at(k2026_03_01_093000));
      // The body carries s, so the two mailboxes differ even where their subjects are the same.
      for (int i = 0; i < kSampleSize; ++i)
        box.send(box.personas[1].id, "Subject " + std::to_string(i), "Body " + std::to_string(s), std::nullopt,
                 at(k2026_03_01_093000 + i));
      samples.push_back(box);
    }
    cases.push_back(storeCase<MailStore, MailTestError>("mailbox", "orvik.mail-test", false, samples,
                                                        std::optional<Mailbox>{}));
  }
  return cases;
}

// Maps each name directly in `folder` to its bytes. Two equal maps show that nothing was added,
// removed, renamed or changed; what lies inside a subfolder is not looked at.
std::map<std::string, std::string> treeOf(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder))
    entries[entry.path().filename().string()] =
        entry.is_directory() ? "(folder)" : Files::readFile(entry.path()).value_or("(missing)");
  return entries;
}

// The names of the temporary files of cut-short writes in `folder`.
std::set<std::string> temporariesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (const std::string name = entry.path().filename().string(); name.starts_with(Files::temporaryPrefix))
      names.insert(name);
  return names;
}

// Uses symlink_status, so a link would be judged by itself and not by its target.
unsigned modeOf(const fs::path& path) { return static_cast<unsigned>(fs::symlink_status(path).permissions()); }

class FeatureStores : public ::testing::Test {
 protected:
  // One key serves a whole test, so a file sealed by one call opens in the next. GoogleTest builds
  // a new fixture for each test, so key and samples are not shared between tests.
  SecretBox box{SecretBox::generateKey()};
  std::vector<StoreCase> cases = storeCases();
};

}  // namespace

TEST_F(FeatureStores, NamesAndLabelsAreTheirOwn) {
  std::map<std::string, std::string> seen;
  for (const StoreCase& c : cases) {
    // emplace() reports false when the label is already in the map, which means that two stores
    // would seal under the same one.
    EXPECT_TRUE(seen.emplace(c.context, c.name).second) << c.name << " shares its label";
    EXPECT_TRUE(c.fileName.ends_with(".sundrelane")) << c.fileName;
  }
  const std::vector<std::string> expected{"calendar.sundrelane",  "todos.sundrelane",        "notes.sundrelane",
                                          "feeds.sundrelane",     "friends-test.sundrelane", "mail-test.sundrelane"};
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].fileName, expected[i]);
  // "orvik.feed", the label given to the feeds case, has 10 characters: five, a dot and four.
  EXPECT_EQ(std::string_view(FeedFileFormat::context).size(), 10u);
}

TEST_F(FeatureStores, AWrittenFileReadsBackEqualAndAMissingOneIsEmpty) {
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    orvik::test::TempDir dir;
    // Neither of the two levels exists yet, so the first save has to create both.
    const fs::path folder = dir / "made" / "Sundrelane";
    EXPECT_EQ(c.loads(folder, box), -1);
    EXPECT_FALSE(fs::exists(dir / "made")) << "loading creates nothing";

    c.save(folder, box, 0);
    // Only the owner may enter the created folder (0700) or read and write the file (0600).
    EXPECT_EQ(modeOf(dir / "made"), 0700u);
    EXPECT_EQ(modeOf(folder / c.fileName), 0600u);
    EXPECT_EQ(c.loads(folder, box), 0);
    c.save(folder, box, 1);
    EXPECT_EQ(c.loads(folder, box), 1);
    // After two saves the file is the only entry, so no temporary file stayed behind.
    EXPECT_EQ(treeOf(folder).size(), 1u);

    // The file is the sealed record under the store's own label and no other.
    const auto sealed = Files::readFile(folder / c.fileName);
    EXPECT_EQ(SealedRecordFile::open(box, c.context, bytesOf(*sealed)).at("version"), 1);
    // The key is right and only the label differs, so the failure shows that the label is bound to
    // the sealed bytes.
    EXPECT_THROW(SealedRecordFile::open(box, "orvik.other", bytesOf(*sealed)), SecretBoxError);
  }
}

TEST_F(FeatureStores, ANewerFileIsRefusedAndLeftByteForByte) {
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    orvik::test::TempDir dir;
    // Version 2 is one above the version 1 that a save writes. The other field is unknown to the
    // stores, so the version has to be judged before the rest is decoded.
    SealedRecordFile::write(dir / c.fileName, box, c.context, {{"version", 2}, {"whatever", "comes later"}});
    const auto before = treeOf(dir.path());
    EXPECT_EQ(c.newerVersion([&] { c.loads(dir.path(), box); }), 2);
    // Saving has to look at the existing file first; a save that simply replaced it would destroy
    // the newer data.
    EXPECT_EQ(c.newerVersion([&] { c.save(dir.path(), box, 0); }), 2);
    EXPECT_EQ(treeOf(dir.path()), before);
  }
}

TEST_F(FeatureStores, OlderVersionsLoad) {
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    orvik::test::TempDir dir;
    c.save(dir.path(), box, 0);
    // Starts from a real document and changes only its version, so all other fields still decode.
    nlohmann::json document = *SealedRecordFile::read(dir / c.fileName, box, c.context);
    document["version"] = 0;
    SealedRecordFile::write(dir / c.fileName, box, c.context, document);
    // The loaded value is not compared: a store of a whole state keeps the version it reads, so
    // its result may differ from sample 0.
    EXPECT_NO_THROW(c.loads(dir.path(), box));
  }
}

TEST_F(FeatureStores, AnUnreadableFileIsSetAsideOrKept) {
  // The spoilers go from bytes that were never sealed to a document that opens with the right key
  // and label but has the wrong content, so each step of loading gets its turn to fail.
  const std::vector<std::pair<std::string, std::function<void(const fs::path&, const StoreCase&, const SecretBox&)>>>
      spoilers{
          {"random bytes", [](const fs::path& f, const StoreCase&, const SecretBox&) {
             Files::replaceAtomically(f, "\x01\x02 not sealed at all, long enough to look like a record");
           }},
          {"empty", [](const fs::path& f, const StoreCase&, const SecretBox&) { Files::replaceAtomically(f, ""); }},
          {"another store's label", [](const fs::path& f, const StoreCase&, const SecretBox& box) {
             // Sealed with the right key, so only the label is wrong.
             SealedRecordFile::write(f, box, "orvik.other", {{"version", 1}});
           }},
          {"no version", [](const fs::path& f, const StoreCase& c, const SecretBox& box) {
             SealedRecordFile::write(f, box, c.context, nlohmann::json::object());
           }},
          {"a document that does not decode", [](const fs::path& f, const StoreCase& c, const SecretBox& box) {
             // One document gives a number under several stores' keys, so the same spoiler works
             // for every case.
             SealedRecordFile::write(f, box, c.context, {{"version", 1}, {"events", 1}, {"items", 1}, {"notes", 1},
                                                         {"feeds", 1}, {"box", 1}, {"mailbox", 1}});
           }},
      };
  for (const StoreCase& c : cases)
    for (const auto& [what, spoil] : spoilers) {
      SCOPED_TRACE(c.name + ": " + what);
      orvik::test::TempDir dir;
      const fs::path file = dir / c.fileName;
      spoil(file, c, box);
      const std::string oldBytes = *Files::readFile(file);
      const auto before = treeOf(dir.path());
      // The kind of error depends on the spoiler, so any exception is accepted here.
      EXPECT_ANY_THROW(c.loads(dir.path(), box));
      EXPECT_EQ(treeOf(dir.path()), before) << "loading touches nothing";

      if (c.setsUnreadableFileAside) {
        c.save(dir.path(), box, 1);
        EXPECT_EQ(c.loads(dir.path(), box), 1);
        const auto after = treeOf(dir.path());
        // Stops the test on another count, because the next step picks the second entry of a map
        // of two.
        ASSERT_EQ(after.size(), 2u);
        // The map is sorted by name and the plain name is a prefix of the dated one, so the dated
        // one comes second. The other branch covers the opposite order.
        const auto aside = std::next(after.begin(), after.begin()->first == c.fileName ? 1 : 0);
        // The dots of the file name are escaped so that they match only dots. A name that fits is
        // calendar.sundrelane.unreadable-2026-03-01T09-30-00Z.
        EXPECT_TRUE(std::regex_match(aside->first, std::regex(std::regex_replace(c.fileName, std::regex("\\."), "\\.") +
                                                             R"(\.unreadable-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ)")))
            << aside->first;
        EXPECT_EQ(aside->second, oldBytes);
      } else {
        // A try block is used because the kind of the error has to be checked too. An exception of
        // another type escapes and fails the test.
        try {
          c.save(dir.path(), box, 1);
          ADD_FAILURE() << "saved over an unreadable file";
        } catch (const SealedFileError& error) {
          EXPECT_EQ(error.kind(), SealedFileError::Case::keptUnreadableFile);
        }
        EXPECT_EQ(treeOf(dir.path()), before);
      }
    }
}

TEST_F(FeatureStores, AWriterKilledMidWriteNeverLeavesAFileThatFailsToOpen) {
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    orvik::test::TempDir dir;
    // Gives a child killed before its first rename a complete file to leave behind.
    c.save(dir.path(), box, 0);
    // Pauses of up to about two writes of a forked child (which is slower than the parent, its memory
    // being copied on write), so that kills land before, inside and after renames. A kill inside a write
    // leaves its temporary file behind, which is how the check knows it cut one: a temporary name no
    // earlier check saw (names are random; each child's first write removes the leftovers of earlier
    // kills, so a count of files would not tell).
    const auto oneWrite = orvik::test::timeInChild([&] { c.save(dir.path(), box, 1); });
    std::set<std::string> seen;
    const int cut = orvik::test::killRepeatedly(
        8, 400, 2 * oneWrite,
        [&] {
          // The loop has no end of its own; only the kill stops it. n alternates 0, 1, 0, 1, so
          // each write replaces the other sample.
          for (int n = 0;; n = 1 - n) c.save(dir.path(), box, n);
        },
        [&] {
          const int loaded = c.loads(dir.path(), box);
          // Which sample is found depends on when the kill came. Both are fine, but -1 (no file)
          // or -2 (a mixture) is not, and a file that fails to open throws in loads().
          EXPECT_TRUE(loaded == 0 || loaded == 1) << "read back " << loaded;
          bool cutThisTime = false;
          // insert() stands before the || so that it runs for each name. The other way round, a
          // second new name would be skipped and wrongly count as new in a later check.
          for (const std::string& name : temporariesIn(dir.path())) cutThisTime = seen.insert(name).second || cutThisTime;
          return cutThisTime;
        });
    EXPECT_GT(cut, 0) << "no kill landed inside a write; one write takes " << oneWrite.count() << " µs";
    // The next store to write removes what the kills left.
    c.save(dir.path(), box, 0);
    EXPECT_EQ(temporariesIn(dir.path()), std::set<std::string>{});
  }
}

TEST_F(FeatureStores, StoresOfAWholeStateWriteTheVersionItHolds) {
  // Both stores share this folder and key, which works because their file names and labels differ.
  orvik::test::TempDir dir;
  CalendarState calendar;
  // 0 differs from the version of a new state, so a store that stamped its own version would be
  // noticed.
  calendar.version = 0;
  EventStore(dir.path(), box).save(calendar);
  FeedState feeds;
  feeds.version = 0;
  FeedStore(dir.path(), box).save(feeds);
  EXPECT_EQ(EventStore(dir.path(), box).load().version, 0);
  EXPECT_EQ(FeedStore(dir.path(), box).load().version, 0);
  // Reads the document without the store, which shows that 0 stands in the file and is not filled
  // in by load().
  EXPECT_EQ(SealedRecordFile::read(dir / "feeds.sundrelane", box, "orvik.feed")->at("version"), 0);
}

}  // namespace feature_stores_tests
