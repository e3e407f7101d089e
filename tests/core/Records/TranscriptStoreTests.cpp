/*
 * Exercises a transcript store on a real temporary folder: chats saved open or locked, then
 * loaded, listed, searched, unlocked and removed. A chat's bytes are sealed under the master key
 * with its identifier as context, and a locked chat's body is sealed a second time under its own
 * key. The fixture's clock is a plain field that tests set before a save, because the store stamps
 * that time. Many tests plant bytes past the store and read them with a fresh one, which remembers
 * nothing yet. Later tests cover the summaries and words kept beside the chats.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <semaphore>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Platform/Files.hpp"
#include "Platform/Json.hpp"
#include "Records/ChatLockError.hpp"
#include "Records/Conversation.hpp"
#include "Records/SealedRecordFile.hpp"
#include "Records/SecretBox.hpp"
#include "Records/TranscriptError.hpp"
#include "Records/TranscriptStore.hpp"
#include "support/ErrorOf.hpp"
#include "support/TempDir.hpp"

namespace transcript_store_tests {

using namespace sundrelane;
namespace fs = std::filesystem;
using orvik::test::errorOf;

namespace {

constexpr std::int64_t k2026_03_01_093000 = 1772357400;

Date at(std::int64_t secondsAfter, std::int64_t extraMilliseconds = 0) {
  using namespace std::chrono;
  // Counts from the base moment, unlike the helper of the same name in the sealed-file tests:
  // at(60, 750) is 09:31:00.750 and at(-3600) is 08:30:00.
  return Date{duration_cast<Date::duration>(seconds{k2026_03_01_093000 + secondsAfter} + milliseconds{extraMilliseconds})};
}

// Identifiers whose texts sort in the order of `n`.
Uuid idNumber(int n) {
  // Room for the 36 characters of the text and its end mark: a fixed 24 and 12 digits. The padding
  // with zeros makes 2 sort before 10, so listings that fall back to name order follow n.
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return *Uuid::parse(text);
}

Conversation chat(Uuid id, std::string title, std::vector<ChatMessage> messages = {}) {
  // The date lies an hour before the fixture's clock, so a stamp the store takes from the clock
  // differs from it.
  return Conversation::make(id, std::move(title), at(-3600), Sensitivity::normal, std::move(messages), std::nullopt,
                            std::nullopt);
}

ChatMessage message(Role role, std::string content) { return ChatMessage{role, std::move(content), std::nullopt, std::nullopt}; }

// The store takes the record on trust; only its shape matters here.
LockRecord someLockRecord() {
  // Two calls give equal records, so a test can compare what the store returns with a new copy.
  return LockRecord{1, 1000, Bytes(16, 0x11), Bytes(60, 0x22), 1000, Bytes(16, 0x33), Bytes(60, 0x44)};
}

// Unlike the sealed-file helper it lets FileReadError through, so treeOf cannot be used on a
// folder with a file too large to read.
std::string readText(const fs::path& path) { return Files::readFile(path).value_or("(missing)"); }

// The folder's entries with each file's bytes, to show that nothing changed.
std::map<std::string, std::string> treeOf(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder))
    entries[entry.path().filename().string()] = entry.is_directory() ? "(folder)" : readText(entry.path());
  return entries;
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

unsigned modeOf(const fs::path& path) { return static_cast<unsigned>(fs::symlink_status(path).permissions()); }

// Keeps the order of the list, since the tests check order as well as membership.
std::vector<Uuid> idsOf(const std::vector<StoredChat>& chats) {
  std::vector<Uuid> ids;
  for (const StoredChat& chat : chats) ids.push_back(chat.id());
  return ids;
}

std::vector<Uuid> idsOf(const std::vector<Conversation>& conversations) {
  std::vector<Uuid> ids;
  for (const Conversation& conversation : conversations) ids.push_back(conversation.id);
  return ids;
}

// `conversation` as the store writes it at `savedAt`.
Conversation asSaved(Conversation conversation, Date savedAt) {
  // Floors to the second rather than rounding: a save at 09:31:00.750 is stamped 09:31:00.
  conversation.updatedAt = std::chrono::floor<std::chrono::seconds>(savedAt);
  conversation.formatVersion = 1;
  return conversation;
}

// Holds a folder, a master key, a chat key and a store under a clock that tests can move. Members
// are set up in declaration order, so folder, box and now must stay above the store, whose
// constructor already makes the folder. The master key seals the files; chatKey seals only the
// bodies of locked chats.
class TranscriptStoreTest : public ::testing::Test {
 protected:
  orvik::test::TempDir dir;
  Crypto::SecureBytes masterKey = SecretBox::generateKey();
  SecretBox box{masterKey};
  Crypto::SecureBytes chatKey = SecretBox::generateKey();
  fs::path folder = dir / "Sundrelane" / "Transcripts";
  Date now = at(0);
  // The clock refers to the fixture's field, so setting now changes the stamp of later saves. The
  // store must not outlive the fixture it points into.
  TranscriptStore store{folder, box, [this] { return now; }};

  // Another store on the same folder that has met none of its files yet.
  TranscriptStore freshStore() { return TranscriptStore(folder, box, [this] { return now; }); }

  fs::path fileOf(const Uuid& id) const { return folder / (id.string() + ".sundrelane"); }

  // Puts `document` in the chat's file as it is, sealed as the store would.
  void plant(const Uuid& id, const nlohmann::json& document) {
    // Writes the chat's file alone and leaves its summary and words as they were, which is also
    // how an older version's save is imitated.
    SealedRecordFile::write(fileOf(id), box, id.string(), document);
  }

  nlohmann::json documentOf(const Uuid& id) const {
    // Opens the outer seal only: for a locked chat this gives the envelope, whose body is still
    // sealed under the chat key.
    return SealedRecordFile::open(box, id.string(), bytesOf(readText(fileOf(id))));
  }
};

}  // namespace

// The fixture's store was opened before these files appeared, so it takes a new one to remove
// them: the clean-up happens on construction.
TEST_F(TranscriptStoreTest, OpeningRemovesTheStaleTemporariesOfCutShortSaves) {
  const std::string stale = std::string(Files::temporaryPrefix) + "00000000-0000-0000-0000-000000000000";
  Files::replaceAtomically(folder / stale, "half a chat");
  Files::replaceAtomically(folder / ".kept", "not ours");
  freshStore();
  EXPECT_FALSE(fs::exists(folder / stale));
  EXPECT_TRUE(fs::exists(folder / ".kept"));
}

TEST_F(TranscriptStoreTest, MakesItsFolderOwnerOnlyWithMissingParentsAndAcceptsAnExistingOne) {
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(modeOf(dir / "Sundrelane"), 0700u);
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_NO_THROW(freshStore());

  // A plain file stands where the folder, or the folder's parent, should be; both make the
  // constructor throw.
  Files::replaceAtomically(dir / "taken", "a file");
  EXPECT_THROW(TranscriptStore(dir / "taken", box), FileWriteError);
  EXPECT_THROW(TranscriptStore(dir / "taken" / "Transcripts", box), FileWriteError);
}

TEST_F(TranscriptStoreTest, SavesASealedStampedCopyUnderTheChatsNameAndLeavesTheCallersValue) {
  const Conversation original = chat(idNumber(1), "Garden", {message(Role::user, "Tomatoes?")});
  now = at(60, 750);
  store.save(original);

  EXPECT_EQ(original, chat(idNumber(1), "Garden", {message(Role::user, "Tomatoes?")}));
  // The chat's file and its summary beside it, no temporary left behind.
  EXPECT_EQ(namesIn(folder), (std::set<std::string>{"00000000-0000-4000-8000-000000000001.sundrelane",
                                                     "00000000-0000-4000-8000-000000000001.summary"}));
  const fs::path file = folder / "00000000-0000-4000-8000-000000000001.sundrelane";
  EXPECT_EQ(store.fileOf(original.id), file);
  EXPECT_EQ(modeOf(file), 0600u);

  EXPECT_EQ(store.load(original.id), asSaved(original, at(60)));
  // Read past the store, so the text on disk is checked and not only what load makes of it.
  const nlohmann::json document = documentOf(original.id);
  EXPECT_EQ(document["updatedAt"], "2026-03-01T09:31:00Z");
  EXPECT_EQ(document["formatVersion"], 1);
  // The identifier text is the sealing context: the file opens under no other.
  EXPECT_THROW(SealedRecordFile::open(box, idNumber(2).string(), bytesOf(readText(file))), SecretBoxError);
}

TEST_F(TranscriptStoreTest, SavingAgainReplacesTheChatsFile) {
  Conversation conversation = chat(idNumber(1), "First");
  store.save(conversation);
  conversation.title = "Second";
  conversation.messages.push_back(message(Role::assistant, "Hello"));
  now = at(5);
  // The second save meets a file this store wrote itself and must replace it with the newer
  // content, adding no third file.
  store.save(conversation);
  EXPECT_EQ(store.load(conversation.id), asSaved(conversation, at(5)));
  EXPECT_EQ(namesIn(folder), (std::set<std::string>{"00000000-0000-4000-8000-000000000001.sundrelane",
                                                     "00000000-0000-4000-8000-000000000001.summary"}));
}

// Saving an incognito chat is passed over without an error, in the locked forms and in removeLock
// as well, and leaves neither a chat file nor a summary.
TEST_F(TranscriptStoreTest, NeverWritesAnIncognitoChat) {
  Conversation incognito = Conversation::started(false, true);
  const struct {
    const char* name;
    std::function<void()> action;
  } cases[] = {
      {"save", [&] { store.save(incognito); }},
      {"saveLocked", [&] { store.saveLocked(incognito, someLockRecord(), chatKey, false); }},
      {"saveLocked hidden", [&] { store.saveLocked(incognito, someLockRecord(), chatKey, true); }},
      {"removeLock", [&] { store.removeLock(incognito); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NO_THROW(c.action());
    EXPECT_TRUE(treeOf(folder).empty());
  }
  EXPECT_TRUE(store.listAll().empty());
}

// The lock is a property of the file that a plain save may not end. Such a save with the same
// identifier throws before writing, so the title "Leaked" does not reach the disk; removeLock is
// what writes the chat open again.
TEST_F(TranscriptStoreTest, RefusesAnOpenSaveOfALockedChatUntilItsLockIsRemoved) {
  Conversation conversation = chat(idNumber(1), "Secret", {message(Role::user, "my diary")});
  store.saveLocked(conversation, someLockRecord(), chatKey, false);
  const auto lockedFile = treeOf(folder);

  conversation.title = "Leaked";
  EXPECT_EQ(errorOf<TranscriptError>([&] { store.save(conversation); }), TranscriptError::wouldOverwriteLockedChat());
  EXPECT_EQ(treeOf(folder), lockedFile);

  now = at(30);
  store.removeLock(conversation);
  EXPECT_EQ(store.load(conversation.id), asSaved(conversation, at(30)));
  // The file is an ordinary chat again, so it has no lock record to give.
  EXPECT_EQ(errorOf<ChatLockError>([&] { store.lockRecord(conversation.id); }), ChatLockError::damaged());
  EXPECT_NO_THROW(store.save(conversation));
}

// However a store comes to see a locked file (or even when it has not), it will not save that chat open.
TEST_F(TranscriptStoreTest, NeverReplacesALockedFileWithAnOpenSave) {
  const Conversation conversation = chat(idNumber(1), "Secret");
  store.saveLocked(conversation, someLockRecord(), chatKey, true);
  const auto lockedFile = treeOf(folder);

  // Each entry shows the locked file to a store by another route; the last shows nothing, so there
  // the save itself has to look at the file before it replaces it.
  const struct {
    const char* name;
    std::function<void(TranscriptStore&)> meet;
  } cases[] = {
      {"load", [&](TranscriptStore& s) {
         EXPECT_EQ(errorOf<TranscriptError>([&] { s.load(conversation.id); }), TranscriptError::locked());
       }},
      {"listAll", [](TranscriptStore& s) { s.listAll(); }},
      {"list", [](TranscriptStore& s) { s.list(); }},
      {"search", [](TranscriptStore& s) { s.search("secret"); }},
      {"lockRecord", [&](TranscriptStore& s) { s.lockRecord(conversation.id); }},
      {"nothing before the save", [](TranscriptStore&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each route, so what an earlier one learned cannot help.
    TranscriptStore other = freshStore();
    c.meet(other);
    EXPECT_EQ(errorOf<TranscriptError>([&] { other.save(conversation); }),
              TranscriptError::wouldOverwriteLockedChat());
    EXPECT_EQ(treeOf(folder), lockedFile);
  }
}

TEST_F(TranscriptStoreTest, AChatKnownToBeLockedStaysRefusedWhenItsFileCanNoLongerBeRead) {
  const Conversation conversation = chat(idNumber(1), "Secret");
  store.saveLocked(conversation, someLockRecord(), chatKey, false);
  std::string bytes = readText(fileOf(conversation.id));
  // Half a record no longer opens, so the file cannot tell that it is locked. The refusal rests on
  // what this store remembers from saveLocked.
  bytes.resize(bytes.size() / 2);
  Files::replaceAtomically(fileOf(conversation.id), bytes);

  EXPECT_EQ(errorOf<TranscriptError>([&] { store.save(conversation); }), TranscriptError::wouldOverwriteLockedChat());
  EXPECT_EQ(readText(fileOf(conversation.id)), bytes);
}

TEST_F(TranscriptStoreTest, RefusesNewerFormatsAndReadsOlderOnes) {
  const Conversation conversation = chat(idNumber(1), "Versions");
  const nlohmann::json stored = asSaved(conversation, at(0));

  // Versions above 1 are refused and the rest read, a missing key included. The value
  // 18446744073709551615 does not fit a signed 64-bit number and is reported as the largest one,
  // 9223372036854775807.
  const struct {
    const char* name;
    nlohmann::json formatVersion;  // null: the key is left out
    std::optional<std::int64_t> refusedAs;
  } cases[] = {
      {"2", 2, 2},
      {"2^40", std::int64_t{1} << 40, std::int64_t{1} << 40},
      {"beyond 64 bits", nlohmann::json(std::uint64_t{18446744073709551615u}), std::numeric_limits<std::int64_t>::max()},
      {"1", 1, std::nullopt},
      {"0", 0, std::nullopt},
      {"-1", -1, std::nullopt},
      {"absent", nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json document = stored;
    // The saved form already has a version, so it is taken out first and put back only when the
    // case names one.
    document.erase("formatVersion");
    if (!c.formatVersion.is_null()) document["formatVersion"] = c.formatVersion;
    plant(conversation.id, document);
    const auto before = treeOf(folder);

    TranscriptStore other = freshStore();
    if (c.refusedAs) {
      // Loading names the version, while the listings leave the chat out without an error, so one
      // newer file does not spoil a list.
      EXPECT_EQ(errorOf<TranscriptError>([&] { other.load(conversation.id); }), TranscriptError::newerFormat(*c.refusedAs));
      EXPECT_TRUE(other.listAll().empty());
      EXPECT_TRUE(other.list().empty());
      EXPECT_TRUE(other.search("").empty());
      // A newer file is never written over, open or locked.
      EXPECT_EQ(errorOf<TranscriptError>([&] { other.save(conversation); }),
                TranscriptError::newerFormat(*c.refusedAs));
      EXPECT_EQ(errorOf<TranscriptError>([&] { other.saveLocked(conversation, someLockRecord(), chatKey, false); }),
                TranscriptError::newerFormat(*c.refusedAs));
      EXPECT_EQ(treeOf(folder), before);
    } else {
      Conversation expected = asSaved(conversation, at(0));
      // The version is given back as stored: absent stays absent rather than becoming 1.
      expected.formatVersion = c.formatVersion.is_null() ? std::nullopt : std::optional(c.formatVersion.get<std::int64_t>());
      EXPECT_EQ(other.load(conversation.id), expected);
      EXPECT_EQ(other.list(), std::vector{expected});
    }
  }
}

// A store skips the look at a file it wrote itself only while that file is still the one it wrote: one
// locked or replaced by a newer build since, by another store on the same folder, is refused as ever.
TEST_F(TranscriptStoreTest, ASaveStillLooksAtItsFileWhenAnotherWriterReplacedIt) {
  const Conversation conversation = chat(idNumber(1), "Shared");
  const struct {
    const char* name;
    // Runs after the store has saved twice, so the store has reason to take the file for its own
    // when the other writer steps in.
    std::function<void()> replace;
    TranscriptError refused;
  } cases[] = {
      {"locked by another store",
       [&] { freshStore().saveLocked(conversation, someLockRecord(), chatKey, false); },
       TranscriptError::wouldOverwriteLockedChat()},
      {"written by a newer build",
       [&] {
         nlohmann::json document = asSaved(conversation, at(0));
         document["formatVersion"] = 2;
         plant(conversation.id, document);
       },
       TranscriptError::newerFormat(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TranscriptStore saving = freshStore();
    saving.save(conversation);
    saving.save(conversation);  // the second save of its own file
    c.replace();
    const auto before = treeOf(folder);
    EXPECT_EQ(errorOf<TranscriptError>([&] { saving.save(conversation); }), c.refused);
    EXPECT_EQ(treeOf(folder), before);
    // Removes the refused file, so that the next case's first save finds nothing in its way.
    saving.remove(conversation.id);
  }
}

TEST_F(TranscriptStoreTest, ANewerFileIsReportedAsNewerEvenWhenItsFieldsChanged) {
  const Uuid id = idNumber(1);
  // The document lacks messages, so decoding it would give a JsonError; the version has to be
  // judged first.
  plant(id, {{"formatVersion", 2}, {"id", id}, {"turns", nlohmann::json::array()}});
  EXPECT_EQ(errorOf<TranscriptError>([&] { store.load(id); }), TranscriptError::newerFormat(2));
}

TEST_F(TranscriptStoreTest, AFileCopiedUnderAnotherChatsNameOpensUnderNeither) {
  const Conversation open = chat(idNumber(1), "Open");
  const Conversation locked = chat(idNumber(2), "Locked");
  store.save(open);
  store.saveLocked(locked, someLockRecord(), chatKey, false);
  // The bytes stay sealed with the first chat's identifier as context. Under the name of chat 3
  // the store opens them with that of chat 3, and the tag check fails.
  fs::copy_file(fileOf(open.id), fileOf(idNumber(3)));
  fs::copy_file(fileOf(locked.id), fileOf(idNumber(4)));

  TranscriptStore other = freshStore();
  EXPECT_TRUE(errorOf<SecretBoxError>([&] { other.load(idNumber(3)); }));
  EXPECT_TRUE(errorOf<SecretBoxError>([&] { other.load(idNumber(4)); }));
  EXPECT_TRUE(errorOf<SecretBoxError>([&] { other.lockRecord(idNumber(4)); }));
  EXPECT_TRUE(errorOf<SecretBoxError>([&] { other.openLocked(idNumber(4), chatKey); }));
  // The locked original is still listed, by its header; list and search give open chats only.
  EXPECT_EQ(idsOf(other.listAll()), (std::vector{open.id, locked.id}));
  EXPECT_EQ(idsOf(other.list()), std::vector{open.id});
  EXPECT_EQ(idsOf(other.search("")), std::vector{open.id});
}

// A chat file that was altered or cut short never shows in part: every read refuses it whole and leaves
// it as it is.
TEST_F(TranscriptStoreTest, RefusesTamperedAndTruncatedFilesWhole) {
  const Conversation open = chat(idNumber(1), "Open", {message(Role::user, "first"), message(Role::assistant, "second")});
  const Conversation locked = chat(idNumber(2), "Locked", {message(Role::user, "hidden words")});
  const Conversation intact = chat(idNumber(3), "Intact");

  // Positions follow the record's layout: the nonce comes first and the tag last, with the
  // ciphertext between. 28 bytes are as long as a nonce and a tag with no data, and 27 are too few
  // for even those.
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"nonce byte flipped", [](std::string& b) { b[0] ^= 0x01; }},
      {"ciphertext byte flipped", [](std::string& b) { b[b.size() / 2] ^= 0x80; }},
      {"tag byte flipped", [](std::string& b) { b.back() ^= 0x01; }},
      {"last byte cut", [](std::string& b) { b.pop_back(); }},
      {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }},
      {"cut to 28 bytes", [](std::string& b) { b.resize(28); }},
      {"cut to 27 bytes", [](std::string& b) { b.resize(27); }},
      {"emptied", [](std::string& b) { b.clear(); }},
      {"a byte added", [](std::string& b) { b.push_back('x'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.save(open);
    store.saveLocked(locked, someLockRecord(), chatKey, false);
    store.save(intact);
    // Damages one open and one locked chat alike; chat 3 stays whole to show that the listing goes
    // on past the bad ones.
    for (const Uuid& id : {open.id, locked.id}) {
      std::string bytes = readText(fileOf(id));
      c.damage(bytes);
      Files::replaceAtomically(fileOf(id), bytes);
    }
    // Taken after the damage, so the comparison after the reads shows that none of them repaired,
    // moved or deleted a file.
    const auto damaged = treeOf(folder);

    TranscriptStore other = freshStore();
    EXPECT_TRUE(errorOf<SecretBoxError>([&] { other.load(open.id); }));
    EXPECT_TRUE(errorOf<SecretBoxError>([&] { other.load(locked.id); }));
    EXPECT_TRUE(errorOf<SecretBoxError>([&] { other.lockRecord(locked.id); }));
    EXPECT_TRUE(errorOf<SecretBoxError>([&] { other.openLocked(locked.id, chatKey); }));
    EXPECT_EQ(idsOf(other.listAll()), std::vector{intact.id});
    EXPECT_EQ(idsOf(other.list()), std::vector{intact.id});
    EXPECT_EQ(idsOf(other.search("")), std::vector{intact.id});
    EXPECT_EQ(treeOf(folder), damaged);
    // Clears the damaged files before the next round; remove accepts the missing file and makes
    // the store forget that the chat was locked.
    fs::remove(fileOf(open.id));
    fs::remove(fileOf(locked.id));
    store.remove(locked.id);
  }
}

TEST_F(TranscriptStoreTest, RefusesSealedRecordsThatDoNotHoldAConversation) {
  const Uuid id = idNumber(1);
  const nlohmann::json good = asSaved(chat(id, "Good", {message(Role::user, "hi")}), at(0));
  // Each record is sealed with the right key and context, so the seal opens and the failure comes
  // from the content.
  const struct {
    const char* name;
    std::function<void()> plantIt;
  } cases[] = {
      {"no JSON", [&] { Files::replaceAtomically(fileOf(id), stringOf(box.seal(bytesOf("{\"id\":"), id.string()))); }},
      {"JSON cut short",
       [&] {
         const std::string text = good.dump();
         Files::replaceAtomically(fileOf(id), stringOf(box.seal(bytesOf(text.substr(0, text.size() - 2)), id.string())));
       }},
      {"an array", [&] { plant(id, nlohmann::json::array({good})); }},
      {"messages missing", [&] { nlohmann::json d = good; d.erase("messages"); plant(id, d); }},
      {"unknown sensitivity", [&] { nlohmann::json d = good; d["sensitivity"] = "secret"; plant(id, d); }},
      {"unknown role", [&] { nlohmann::json d = good; d["messages"][0]["role"] = "robot"; plant(id, d); }},
      {"kind not a text", [&] { nlohmann::json d = good; d["kind"] = 7; d.erase("title"); plant(id, d); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwrites what the save at the end of the round before has left.
    c.plantIt();
    TranscriptStore other = freshStore();
    EXPECT_TRUE(errorOf<JsonError>([&] { other.load(id); }));
    // A file that opens but is no locked chat gives damaged here, while load reports the
    // JsonError.
    EXPECT_EQ(errorOf<ChatLockError>([&] { other.lockRecord(id); }), ChatLockError::damaged());
    EXPECT_TRUE(other.listAll().empty());
    // Not a locked chat: the chat can be saved again.
    EXPECT_NO_THROW(other.save(chat(id, "Saved again")));
  }
}

TEST_F(TranscriptStoreTest, WritesTheLockedChatDoublySealedInItsEnvelope) {
  const Conversation conversation = chat(idNumber(1), "Secret", {message(Role::user, "my diary")});
  const LockRecord record = someLockRecord();
  // at(90, 400) is 09:31:30.400, stored as 09:31:30 in the envelope and in the body alike.
  now = at(90, 400);
  store.saveLocked(conversation, record, chatKey, true);
  EXPECT_EQ(modeOf(fileOf(conversation.id)), 0600u);

  const nlohmann::json envelope = documentOf(conversation.id);
  std::vector<std::string> keys;
  // Collects the exact set of keys. Whatever stands in the envelope can be read with the master
  // key alone, so a new key here, such as a title, would tell more about the chat than its lock
  // allows.
  for (const auto& item : envelope.items()) keys.push_back(item.key());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"body", "formatVersion", "hidden", "id", "kind", "record", "updatedAt"}));
  EXPECT_EQ(envelope["kind"], "locked");
  EXPECT_EQ(envelope["formatVersion"], 1);
  EXPECT_EQ(envelope["id"], "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(envelope["updatedAt"], "2026-03-01T09:31:30Z");
  EXPECT_EQ(envelope["hidden"], true);
  EXPECT_EQ(Json::decode<LockRecord>(envelope["record"]), record);

  // The body is a sealed record of its own, stored as bytes in the JSON. It opens with the chat
  // key, under the same identifier as the outer seal.
  const Bytes body = Json::requireBytes(envelope, "body");
  EXPECT_EQ(envelope.dump().find("my diary"), std::string::npos);
  EXPECT_THROW(box.open(body, conversation.id.string()), SecretBoxError) << "the master key alone opens no body";
  EXPECT_EQ(Json::decode<Conversation>(SealedRecordFile::open(SecretBox(chatKey), conversation.id.string(), body)),
            asSaved(conversation, at(90)));

  EXPECT_EQ(store.lockRecord(conversation.id), record);
  EXPECT_EQ(store.openLocked(conversation.id, chatKey), asSaved(conversation, at(90)));
}

TEST_F(TranscriptStoreTest, ListsLockedChatsAsHeadersWithoutAnyKeyNewestFirst) {
  const Conversation hidden = chat(idNumber(1), "Hidden");
  const Conversation shown = chat(idNumber(2), "Shown");
  const Conversation open = chat(idNumber(3), "Open");
  now = at(20);
  store.saveLocked(hidden, someLockRecord(), chatKey, true);
  now = at(10);
  // This chat key is thrown away at once, so listing the chat as a header shows that no chat key
  // is needed.
  store.saveLocked(shown, someLockRecord(), SecretBox::generateKey(), false);
  now = at(30);
  store.save(open);

  EXPECT_EQ(freshStore().listAll(), (std::vector{StoredChat::open(asSaved(open, at(30))),
                                                 StoredChat::locked(LockedChatHeader{hidden.id, at(20), true}),
                                                 StoredChat::locked(LockedChatHeader{shown.id, at(10), false})}));
  EXPECT_EQ(idsOf(freshStore().list()), std::vector{open.id});
}

TEST_F(TranscriptStoreTest, ListsNewestFirstAndKeepsNameOrderWithinOneSecond) {
  // Saved out of name order; four of them within one second.
  const struct {
    int number;
    Date savedAt;
  } saves[] = {{3, at(0, 900)}, {1, at(0, 0)}, {5, at(-1)}, {2, at(0, 300)}, {4, at(1)}, {6, at(0, 999)}};
  // After the fractions are dropped, chats 1, 2, 3 and 6 share second 0, chat 4 has second 1 and
  // chat 5 second -1. So 4 comes first and 5 last, and the four equals follow their names,
  // although 6 has the latest clock time of them.
  for (const auto& s : saves) {
    now = s.savedAt;
    store.save(chat(idNumber(s.number), "Chat"));
  }
  const std::vector expected{idNumber(4), idNumber(1), idNumber(2), idNumber(3), idNumber(6), idNumber(5)};
  EXPECT_EQ(idsOf(store.listAll()), expected);
  EXPECT_EQ(idsOf(store.list()), expected);
  EXPECT_EQ(idsOf(store.search("")), expected);
  EXPECT_EQ(store.listAll()[1].updatedAt(), store.listAll()[2].updatedAt());
}

TEST_F(TranscriptStoreTest, IgnoresFolderEntriesThatAreNoChatFiles) {
  const Conversation real = chat(idNumber(1), "Real");
  store.save(real);
  const std::string other = idNumber(2).string();
  // A valid chat sealed for chat 2. Were one of the names below taken for that chat's file, the
  // content would open and be listed, so only the name keeps it out.
  const std::string sealedOther = stringOf(SealedRecordFile::seal(box, other, asSaved(chat(idNumber(2), "Other"), at(0))));
  for (const char* name : {"notes.txt", "not-a-uuid.sundrelane", ".sundrelane", "sundrelane"}) {
    Files::replaceAtomically(folder / name, sealedOther);
  }
  for (const std::string& name : {other + ".SUNDRELANE", other + ".Sundrelane", other + ".sundrelane.bak",
                                 other + ".sundrelane.unreadable-2026-03-01T09-30-00Z", other, "." + other + ".sundrelane",
                                 "{" + other + "}.sundrelane", other + "0.sundrelane", other + ".tar.sundrelane",
                                 "x" + other + ".sundrelane"}) {
    Files::replaceAtomically(folder / name, sealedOther);
  }
  // One entry has a fitting name but is a folder, and the other hides a fitting file one level
  // down, where listings do not look.
  fs::create_directory(folder / (idNumber(3).string() + ".sundrelane"));
  fs::create_directory(folder / "nested");
  Files::replaceAtomically(folder / "nested" / (other + ".sundrelane"), sealedOther);

  EXPECT_EQ(idsOf(store.listAll()), std::vector{real.id});
  EXPECT_EQ(idsOf(store.list()), std::vector{real.id});
}

TEST_F(TranscriptStoreTest, ReadsNamesInEitherCaseButOpensOnlyTheChatsOwnName) {
  // The identifier's own text is in upper case, so the letter A makes the file name differ from a
  // lower-case spelling.
  const Conversation listed = chat(*Uuid::parse("00000000-0000-4000-8000-00000000000A"), "Canonical");
  store.save(listed);
  // A lower-case copy of a listed chat names the same chat: it is listed once.
  fs::copy_file(fileOf(listed.id), folder / "00000000-0000-4000-8000-00000000000a.sundrelane");
  // A chat kept only under a lower-case name is not found at its own name.
  const Uuid lowerOnly = *Uuid::parse("00000000-0000-4000-8000-0000000000bb");
  // plant writes under the chat's own name; the rename then leaves only the lower-case one, which
  // neither the listing nor load accepts.
  plant(lowerOnly, asSaved(chat(lowerOnly, "Lower"), at(0)));
  fs::rename(fileOf(lowerOnly), folder / "00000000-0000-4000-8000-0000000000bb.sundrelane");

  EXPECT_EQ(idsOf(store.listAll()), std::vector{listed.id});
  EXPECT_TRUE(errorOf<FileReadError>([&] { store.load(lowerOnly); }));
}

TEST_F(TranscriptStoreTest, RefusesAChatFileThatIsASymbolicLink) {
  const Uuid id = idNumber(1);
  const fs::path elsewhere = dir / "elsewhere.sundrelane";
  // The target is a valid chat sealed for this identifier, so the refusal comes from the link and
  // not from the content.
  SealedRecordFile::write(elsewhere, box, id.string(), asSaved(chat(id, "Elsewhere"), at(0)));
  fs::create_symlink(elsewhere, fileOf(id));

  const auto error = errorOf<FileReadError>([&] { store.load(id); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), FileReadError::Case::notAFile);
  EXPECT_TRUE(store.listAll().empty());

  // Saving replaces the link itself, never the file it points to.
  const std::string outside = readText(elsewhere);
  // Writing ends in a rename over the name, which replaces the link instead of following it.
  store.save(chat(id, "Inside"));
  EXPECT_FALSE(fs::is_symlink(fileOf(id)));
  EXPECT_EQ(readText(elsewhere), outside);
  EXPECT_EQ(store.load(id).title, "Inside");
}

// A sparse chat file reports terabytes: it is refused from its size, never loaded, and left out.
TEST_F(TranscriptStoreTest, LeavesOutAChatFileTooLargeToRead) {
  const Conversation kept = chat(idNumber(1), "Kept");
  store.save(kept);
  const Uuid huge = idNumber(2);
  Files::replaceAtomically(fileOf(huge), "");
  fs::resize_file(fileOf(huge), std::uintmax_t{4} << 40);

  EXPECT_EQ(idsOf(store.listAll()), std::vector{kept.id});
  EXPECT_EQ(idsOf(store.list()), std::vector{kept.id});
  // The error carries EFBIG, so a caller can tell a file that is too large from one that is
  // missing.
  const auto error = errorOf<FileReadError>([&] { store.load(huge); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), FileReadError::Case::read);
  EXPECT_EQ(error->errorNumber(), EFBIG);
  EXPECT_TRUE(errorOf<FileReadError>([&] { store.lockRecord(huge); }));
  EXPECT_EQ(fs::file_size(fileOf(huge)), std::uintmax_t{4} << 40);
}

TEST_F(TranscriptStoreTest, SearchesTitlesAndMessagesLowerCasedButNothingElse) {
  Conversation garden = chat(idNumber(1), "Garden plans",
                             {message(Role::user, "Tomatoes and BASIL"), message(Role::assistant, "Plant them in   May")});
  Conversation trip = chat(idNumber(2), "Trip NORTH", {message(Role::system, "ÉCOLE notes"), message(Role::user, "ΣΟΦΙΑ")});
  Conversation attached = chat(idNumber(3), "Reading", {message(Role::user, "see the file")});
  // The words basil and zucchini stand only in an attachment here, which search does not look
  // into.
  attached.attachments = std::vector{Attachment::make(Uuid::random(), "basil.txt", "zucchini and basil", false)};
  const Conversation locked = chat(idNumber(4), "Basil secrets", {message(Role::user, "basil")});
  now = at(3);
  store.save(garden);
  now = at(2);
  store.save(trip);
  now = at(1);
  store.save(attached);
  store.saveLocked(locked, someLockRecord(), chatKey, false);

  // Queries are lower-cased but neither trimmed nor split. Three spaces find only the chat with
  // "in   May", and "in May" with one space misses it; "the" also matches inside "them". "secrets"
  // stands only in the locked chat's title, so it finds nothing.
  const struct {
    const char* query;
    std::vector<Uuid> found;
  } cases[] = {
      {"basil", {garden.id}},
      {"BASIL", {garden.id}},
      {"Basil", {garden.id}},
      {"north", {trip.id}},
      {"plans", {garden.id}},
      {"école", {trip.id}},
      {"ÉCOLE", {trip.id}},
      {"σοφια", {trip.id}},
      {"   ", {garden.id}},
      {" ", {garden.id, trip.id, attached.id}},
      {"in May", {}},
      {"zucchini", {}},
      {"2026", {}},
      {"secrets", {}},
      {"the", {garden.id, attached.id}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(idsOf(store.search(c.query)), c.found);
  }
  EXPECT_EQ(store.search(""), store.list());
  EXPECT_EQ(store.list().size(), 3u);
}

TEST_F(TranscriptStoreTest, SearchesPlainQueriesInTextsWhoseOtherLettersLowerCaseToPlainOnes) {
  // The Kelvin sign lower-cases to "k" and 'İ' to "i" and a combining dot, so plain queries find them.
  const Conversation kelvin = chat(idNumber(1), "Units", {message(Role::user, "273 \u212A is cold")});
  const Conversation dotted = chat(idNumber(2), "Places", {message(Role::user, "\u0130STANBUL")});
  const Conversation accented = chat(idNumber(3), "Caf\u00C9 Noir", {message(Role::user, "na\u00EFve ABC\u00E9DEF")});
  for (const Conversation& conversation : {kelvin, dotted, accented}) store.save(conversation);

  // Matching runs on the lower-cased text. "İSTANBUL" becomes an i, a combining dot and "stanbul",
  // so "istanbul" misses and "stanbul" hits. The accented é is not folded: "cafe" misses, and the
  // letter parts "abc" from "def", so "cde" misses too.
  const struct {
    const char* query;
    std::vector<Uuid> found;
  } cases[] = {
      {"273 k is", {kelvin.id}},
      {"K IS COLD", {kelvin.id}},
      {"istanbul", {}},
      {"stanbul", {dotted.id}},
      {"caf", {accented.id}},
      {"cafe", {}},
      {"abc", {accented.id}},
      {"cde", {}},
      {"def", {accented.id}},
      {"na", {accented.id}},
      {"i", {kelvin.id, dotted.id, accented.id}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(idsOf(store.search(c.query)), c.found);
  }
}

TEST_F(TranscriptStoreTest, ListingsOfManyFilesKeepNameOrderAndLeaveOutOnlyTheBadOnes) {
  // Enough files for the listing to read them on several threads, all saved within one second.
  constexpr int kChats = 60;
  std::vector<Uuid> all, open;
  // Multiples of 7 are locked (8 chats) and the remaining multiples of 11 are damaged (5), which
  // leaves 47 open chats and 55 in the full listing.
  for (int n = 1; n <= kChats; ++n) {
    const Conversation conversation = chat(idNumber(n), "Chat " + std::to_string(n));
    if (n % 7 == 0) {
      store.saveLocked(conversation, someLockRecord(), chatKey, false);
    } else if (n % 11 == 0) {
      store.save(conversation);
      Files::replaceAtomically(fileOf(conversation.id), "damaged");
      continue;
    } else {
      store.save(conversation);
      open.push_back(conversation.id);
    }
    all.push_back(conversation.id);
  }
  TranscriptStore fresh = freshStore();
  EXPECT_EQ(idsOf(fresh.listAll()), all);
  EXPECT_EQ(idsOf(fresh.list()), open);
  EXPECT_EQ(idsOf(fresh.search("chat")), open);
  // Chat 55 is damaged and chat 56 locked, so both are missing from the run of fifties.
  EXPECT_EQ(idsOf(fresh.search("chat 5")), (std::vector{idNumber(5), idNumber(50), idNumber(51), idNumber(52),
                                                        idNumber(53), idNumber(54), idNumber(57), idNumber(58),
                                                        idNumber(59)}));
}

TEST_F(TranscriptStoreTest, LockedChatReadsSayDamagedForAnythingButAWholeEnvelope) {
  const Conversation conversation = chat(idNumber(1), "Secret", {message(Role::user, "my diary")});
  store.saveLocked(conversation, someLockRecord(), chatKey, false);
  const nlohmann::json envelope = documentOf(conversation.id);
  const Bytes body = Json::requireBytes(envelope, "body");
  const Crypto::SecureBytes otherKey = SecretBox::generateKey();

  enum class Outcome { fine, damaged, jsonError };
  // A missing or malformed envelope field fails both reads and drops the chat from the listing.
  // With a whole envelope lockRecord succeeds and the chat keeps its header, even if the body does
  // not open. A body that opens but holds no conversation is the one case that gives a JsonError.
  const struct {
    const char* name;
    std::function<void(nlohmann::json&)> change;
    Outcome lockRecord;
    Outcome openLocked;
    bool listedAsHeader;
  } cases[] = {
      {"whole", [](nlohmann::json&) {}, Outcome::fine, Outcome::fine, true},
      {"no formatVersion", [](nlohmann::json& e) { e.erase("formatVersion"); }, Outcome::damaged, Outcome::damaged, false},
      {"no id", [](nlohmann::json& e) { e.erase("id"); }, Outcome::damaged, Outcome::damaged, false},
      {"no updatedAt", [](nlohmann::json& e) { e.erase("updatedAt"); }, Outcome::damaged, Outcome::damaged, false},
      {"no hidden", [](nlohmann::json& e) { e.erase("hidden"); }, Outcome::damaged, Outcome::damaged, false},
      {"no record", [](nlohmann::json& e) { e.erase("record"); }, Outcome::damaged, Outcome::damaged, false},
      {"no body", [](nlohmann::json& e) { e.erase("body"); }, Outcome::damaged, Outcome::damaged, false},
      {"hidden as text", [](nlohmann::json& e) { e["hidden"] = "yes"; }, Outcome::damaged, Outcome::damaged, false},
      {"record without salt", [](nlohmann::json& e) { e["record"].erase("salt"); }, Outcome::damaged, Outcome::damaged, false},
      {"body not Base64", [](nlohmann::json& e) { e["body"] = "%%%"; }, Outcome::damaged, Outcome::damaged, false},
      {"newer envelope format plays no part", [](nlohmann::json& e) { e["formatVersion"] = 9; }, Outcome::fine,
       Outcome::fine, true},
      {"body under another chat key",
       [&](nlohmann::json& e) {
         // The envelope stays whole and only the inner seal is wrong, so the trouble shows first
         // when openLocked reaches the body.
         Json::putBytes(e, "body", SealedRecordFile::seal(SecretBox(otherKey), conversation.id.string(), conversation));
       },
       Outcome::fine, Outcome::damaged, true},
      {"body under another context",
       [&](nlohmann::json& e) {
         Json::putBytes(e, "body", SealedRecordFile::seal(SecretBox(chatKey), idNumber(2).string(), conversation));
       },
       Outcome::fine, Outcome::damaged, true},
      {"body cut short",
       [&](nlohmann::json& e) { Json::putBytes(e, "body", Bytes(body.begin(), body.end() - 1)); }, Outcome::fine,
       Outcome::damaged, true},
      {"body holds no conversation",
       [&](nlohmann::json& e) {
         Json::putBytes(e, "body", SealedRecordFile::seal(SecretBox(chatKey), conversation.id.string(), {{"title", 1}}));
       },
       Outcome::fine, Outcome::jsonError, true},
  };
  // Turns an action into an outcome. Exceptions of other types are not caught and fail the test.
  const auto outcomeOf = [](const std::function<void()>& action) {
    try {
      action();
      return Outcome::fine;
    } catch (const ChatLockError& error) {
      EXPECT_EQ(error, ChatLockError::damaged());
      return Outcome::damaged;
    } catch (const JsonError&) {
      return Outcome::jsonError;
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json changed = envelope;
    c.change(changed);
    plant(conversation.id, changed);
    TranscriptStore other = freshStore();
    EXPECT_EQ(outcomeOf([&] { other.lockRecord(conversation.id); }), c.lockRecord);
    EXPECT_EQ(outcomeOf([&] { other.openLocked(conversation.id, chatKey); }), c.openLocked);
    EXPECT_EQ(other.listAll().size(), c.listedAsHeader ? 1u : 0u);
    // In every case the kind still says locked, which is all load needs to refuse.
    EXPECT_EQ(errorOf<TranscriptError>([&] { other.load(conversation.id); }), TranscriptError::locked());
  }
}

TEST_F(TranscriptStoreTest, LockedReadsRefuseOpenChatsWrongKeysAndMissingFiles) {
  const Conversation open = chat(idNumber(1), "Open");
  const Conversation locked = chat(idNumber(2), "Locked");
  store.save(open);
  store.saveLocked(locked, someLockRecord(), chatKey, false);

  EXPECT_EQ(errorOf<ChatLockError>([&] { store.lockRecord(open.id); }), ChatLockError::damaged());
  EXPECT_EQ(errorOf<ChatLockError>([&] { store.openLocked(open.id, chatKey); }), ChatLockError::damaged());
  EXPECT_EQ(errorOf<ChatLockError>([&] { store.openLocked(locked.id, SecretBox::generateKey()); }),
            ChatLockError::damaged());
  // A key of 16 bytes cannot even make a box, yet the caller gets the same damaged error as for a
  // wrong key; saveLocked, in the next test, lets the CryptoError through.
  EXPECT_EQ(errorOf<ChatLockError>([&] { store.openLocked(locked.id, Crypto::SecureBytes(Bytes(16, 1))); }),
            ChatLockError::damaged());

  const Uuid missing = idNumber(3);
  for (const auto& action : std::vector<std::function<void()>>{[&] { store.load(missing); },
                                                               [&] { store.lockRecord(missing); },
                                                               [&] { store.openLocked(missing, chatKey); }}) {
    const auto error = errorOf<FileReadError>(action);
    ASSERT_TRUE(error);
    // The read reports the system's own number for a missing file instead of calling the chat
    // damaged.
    EXPECT_EQ(error->errorNumber(), ENOENT);
  }
}

TEST_F(TranscriptStoreTest, AFailedLockedSaveChangesNothing) {
  const Conversation conversation = chat(idNumber(1), "Open");
  store.save(conversation);
  const auto before = treeOf(folder);

  // A 16-byte key is refused before the chat's file is replaced, so the open version stays as it
  // was.
  EXPECT_THROW(store.saveLocked(conversation, someLockRecord(), Crypto::SecureBytes(Bytes(16, 7)), false),
               Crypto::CryptoError);
  EXPECT_EQ(treeOf(folder), before);
  // The store may remember a lock only after the locked file is in place; noting it earlier would
  // block this save.
  EXPECT_NO_THROW(store.save(conversation)) << "the chat is not taken for locked";

  // A write that fails (a folder in the way) leaves the chat unlocked too.
  const Conversation blocked = chat(idNumber(2), "Blocked");
  // A folder that is not empty cannot be replaced by renaming a file over it, which makes the
  // write fail at its last step.
  fs::create_directories(fileOf(blocked.id) / "inside");
  EXPECT_THROW(store.saveLocked(blocked, someLockRecord(), chatKey, false), FileWriteError);
  fs::remove_all(fileOf(blocked.id));
  EXPECT_NO_THROW(store.save(blocked));
}

TEST_F(TranscriptStoreTest, ResavingALockedChatKeepsItLockedWithTheNewHiddenFlag) {
  Conversation conversation = chat(idNumber(1), "Secret");
  store.saveLocked(conversation, someLockRecord(), chatKey, false);
  conversation.messages.push_back(message(Role::user, "more"));
  now = at(40);
  // saveLocked may replace a locked file, unlike save; the new hidden flag and stamp take the
  // place of the old ones.
  store.saveLocked(conversation, someLockRecord(), chatKey, true);
  EXPECT_EQ(freshStore().listAll(), std::vector{StoredChat::locked(LockedChatHeader{conversation.id, at(40), true})});
  EXPECT_EQ(store.openLocked(conversation.id, chatKey), asSaved(conversation, at(40)));
}

TEST_F(TranscriptStoreTest, DeletesFilesAndForgetsLocks) {
  const Conversation open = chat(idNumber(1), "Open");
  const Conversation locked = chat(idNumber(2), "Locked");
  store.save(open);
  store.saveLocked(locked, someLockRecord(), chatKey, false);

  store.remove(open.id);
  store.remove(locked.id);
  EXPECT_NO_THROW(store.remove(idNumber(3))) << "a missing file is no error";
  // Removing takes the summaries along with the chat files.
  EXPECT_TRUE(treeOf(folder).empty());
  EXPECT_TRUE(store.listAll().empty());
  EXPECT_NO_THROW(store.save(locked)) << "a deleted chat is no longer taken for locked";

  // Only a file is ever removed; anything else in its place is reported and left.
  const Uuid taken = idNumber(4);
  fs::create_directories(fileOf(taken) / "inside");
  EXPECT_THROW(store.remove(taken), std::system_error);
  EXPECT_TRUE(fs::is_directory(fileOf(taken) / "inside"));
}

TEST_F(TranscriptStoreTest, AnUnlistableFolderGivesEmptyLists) {
  // The store was opened while the folder was there; a file now stands in its place, so listing it
  // fails and gives empty lists instead of an error.
  fs::remove_all(folder);
  Files::replaceAtomically(folder, "not a folder");
  EXPECT_TRUE(store.listAll().empty());
  EXPECT_TRUE(store.list().empty());
  EXPECT_TRUE(store.search("x").empty());
}

TEST_F(TranscriptStoreTest, SavesAndListingsFromManyThreadsNeverSeeAChatInPart) {
  constexpr int kWriters = 4;
  constexpr int kSaves = 20;
  TranscriptStore shared(folder, box);
  std::atomic<bool> writing{true};
  std::atomic<int> badListings{0};

  std::thread reader([&] {
    // Lists without pause while the writers save. A chat not saved yet may be missing, which is
    // not counted; only a chat listed with a gap or a wrong text is.
    while (writing) {
      for (const StoredChat& listed : shared.listAll()) {
        // Null for a locked chat, which the loop condition below checks first.
        const Conversation* conversation = listed.conversation();
        // Every listed chat is one whole save: message i reads "i", with no gap.
        for (std::size_t i = 0; conversation && i < conversation->messages.size(); ++i)
          if (conversation->messages[i].content != std::to_string(i)) ++badListings;
      }
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      Conversation conversation = chat(idNumber(w + 1), "Writer");
      for (int i = 0; i < kSaves; ++i) {
        // After save i the chat holds messages 0 to i, so a whole version has contents equal to
        // their positions.
        conversation.messages.push_back(message(Role::user, std::to_string(i)));
        shared.save(conversation);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  // Cleared after the writers are done, or the reader would stop early; the reader is joined last,
  // as it ends only on this flag.
  writing = false;
  reader.join();

  EXPECT_EQ(badListings, 0);
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(shared.load(idNumber(w + 1)).messages.size(), std::size_t{kSaves});
  // Each writer's chat and its summary, no temporary left behind.
  EXPECT_EQ(treeOf(folder).size(), std::size_t{2 * kWriters});
  for (const auto& [name, bytes] : treeOf(folder)) EXPECT_FALSE(name.starts_with(Files::temporaryPrefix)) << name;
}

// Loading an open chat takes no turn of the store: it goes on while a save holds the store, and reads the
// file as it was then. A locked chat, which the store remembers, is read inside its turn.
TEST_F(TranscriptStoreTest, AnOpenChatLoadsWhileASaveHoldsTheStore) {
  // saving tells the test that the save is inside its turn, and release lets the save go on. Both
  // start at 0, so each acquire waits for the other side.
  std::binary_semaphore saving(0), release(0);
  std::atomic<bool> hold{false};
  // The clock is read inside a save's turn: there the save waits until the test lets it go.
  TranscriptStore shared(folder, box, [&] {
    // exchange lets just one clock call wait after hold is set; later calls pass, so the saves
    // before and after it are not stopped.
    if (hold.exchange(false)) {
      saving.release();
      release.acquire();
    }
    return now;
  });
  const Conversation open = chat(idNumber(1), "Open", {message(Role::user, "first")});
  Conversation changing = chat(idNumber(2), "Changing", {message(Role::user, "before")});
  const Conversation locked = chat(idNumber(3), "Locked");
  shared.save(open);
  shared.save(changing);
  shared.saveLocked(locked, someLockRecord(), chatKey, false);

  // Set only now, as the three saves above also read the clock and would wait for a release that
  // never comes.
  hold = true;
  std::thread save([&] {
    changing.messages.front().content = "after";
    shared.save(changing);
  });
  // From here on the save holds the store and has not yet replaced the file.
  saving.acquire();
  // Run on another thread, so a load that waits for the store shows as a timeout of ten seconds
  // and not as a hang.
  auto loads = std::async(std::launch::async, [&] {
    return std::pair(shared.load(open.id), shared.load(changing.id));
  });
  const bool beside = loads.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(beside) << "the loads waited for the save";
  // Must come before the join and before get: until it is given, the save cannot end, and loads
  // that wait for it cannot either.
  release.release();
  save.join();
  const auto [first, second] = loads.get();
  EXPECT_EQ(first, asSaved(open, now));
  // Depends on the timing seen: loads that ran beside the save read the old file, and late ones
  // the new.
  EXPECT_EQ(second.messages.front().content, beside ? "before" : "after");
  EXPECT_EQ(shared.load(changing.id).messages.front().content, "after");

  // Asked after the save is over, since this load takes a turn.
  EXPECT_EQ(errorOf<TranscriptError>([&] { shared.load(locked.id); }), TranscriptError::locked());
}

// A save looks only at the top level of the file it replaces unless that may hold a lock or a newer
// version; whatever the text, the outcome is the one the whole parsed document gives.
TEST_F(TranscriptStoreTest, ASaveJudgesTheFileItReplacesAsItsWholeDocumentWould) {
  enum class Outcome { replaced, locked, newer };
  // Only the top level counts, and the last of two equal keys wins. Escapes are decoded, so a key
  // with an escaped k is still kind. Text that is not one complete document, such as one cut short
  // or with bytes after it, counts as neither a lock nor a newer version and is replaced.
  const struct {
    std::string text;
    Outcome outcome;
    // Only whole numbers count as versions: 2.0, 1e3 and "2" do not. 9223372036854775808 still
    // fits an unsigned 64-bit number and is reported as the largest signed one, while
    // 18446744073709551616 does not fit and is read as a floating-point number. When a chat is
    // both locked and newer, the lock is reported.
    std::int64_t version = 0;
  } cases[] = {
      {R"({"kind":"locked"})", Outcome::locked},
      {" \n{ \"kind\" :\t\"locked\" }\r\n", Outcome::locked},
      {R"({"kind":"\u006cocked"})", Outcome::locked},
      {R"({"\u006bind":"locked"})", Outcome::locked},
      {R"({"body":"\\\\","kind":"locked"})", Outcome::locked},
      {R"({"body":"a\"b\\","kind":"locked","x":[{"y":"]}"}]})", Outcome::locked},
      {"\xEF\xBB\xBF{\"kind\":\"locked\"}", Outcome::locked},
      {R"({"kind":"locked","kind":"open"})", Outcome::replaced},
      {R"({"kind":"open","kind":"locked"})", Outcome::locked},
      {R"({"kind":"Locked"})", Outcome::replaced},
      {R"({"kind":["locked"]})", Outcome::replaced},
      {R"({"kind":"locked"} trailing)", Outcome::replaced},
      {R"({"kind":"locked")", Outcome::replaced},
      {std::string("{\"kind\":\"locked\"}\0", 18), Outcome::replaced},
      {R"([{"kind":"locked"}])", Outcome::replaced},
      {R"({"messages":[{"kind":"locked"}],"title":"x"})", Outcome::replaced},
      {R"({"title":"a \"kind\":\"locked\" b","n":{"kind":"locked"}})", Outcome::replaced},
      {R"({"formatVersion":2})", Outcome::newer, 2},
      {R"({ "formatVersion" : 30 , "title":"x"})", Outcome::newer, 30},
      {R"({"formatVersion":2,"formatVersion":1})", Outcome::replaced},
      {R"({"formatVersion":1,"formatVersion":2})", Outcome::newer, 2},
      {R"({"formatVersion":1})", Outcome::replaced},
      {R"({"formatVersion":0})", Outcome::replaced},
      {R"({"formatVersion":-7})", Outcome::replaced},
      {R"({"formatVersion":2.0})", Outcome::replaced},
      {R"({"formatVersion":1e3})", Outcome::replaced},
      {R"({"formatVersion":"2"})", Outcome::replaced},
      {R"({"formatVersion":9223372036854775808})", Outcome::newer, std::numeric_limits<std::int64_t>::max()},
      {R"({"formatVersion":18446744073709551616})", Outcome::replaced},
      {R"({"formatVersion":02})", Outcome::replaced},
      {R"({"formatVersion":2,"kind":"locked"})", Outcome::locked},
      {R"({"attachments":[{"formatVersion":5}],"formatVersion":1})", Outcome::replaced},
  };
  const Uuid id = idNumber(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Sealed correctly whatever the text, so the store's judgement rests on the content. The fresh
    // store below has no memory of a lock left by earlier cases.
    Files::replaceAtomically(fileOf(id), stringOf(box.seal(bytesOf(c.text), id.string())));
    TranscriptStore other = freshStore();
    const Conversation saved = chat(id, "Saved", {message(Role::user, "hello")});
    switch (c.outcome) {
      case Outcome::replaced:
        EXPECT_NO_THROW(other.save(saved));
        // Loading afterwards proves that the file was replaced and not just left alone.
        EXPECT_EQ(other.load(id), asSaved(saved, now));
        break;
      case Outcome::locked:
        EXPECT_EQ(errorOf<TranscriptError>([&] { other.save(saved); }), TranscriptError::wouldOverwriteLockedChat());
        break;
      case Outcome::newer:
        EXPECT_EQ(errorOf<TranscriptError>([&] { other.save(saved); }), TranscriptError::newerFormat(c.version));
        break;
    }
  }
}

// The summary listing reads less of each file but keeps and leaves out exactly the chats the whole
// listing does, in the same order, with the same fields.
TEST_F(TranscriptStoreTest, SummariesAgreeWithTheWholeListingOnGoodAndDamagedChats) {
  const Conversation base = asSaved(chat(idNumber(0), "Base", {message(Role::user, "hi"), message(Role::assistant, "hello")}), at(0));
  const nlohmann::json good = base;
  // Applies one edit to a copy of the good document, so each text made with it differs from the
  // original in a single place.
  const auto edited = [&](const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json document = good;
    edit(document);
    return document.dump();
  };
  const std::vector<std::string> texts = {
      good.dump(),
      edited([](nlohmann::json& d) { d["messages"] = nlohmann::json::array(); }),
      edited([](nlohmann::json& d) { d["messages"][0]["content"] = 5; }),
      edited([](nlohmann::json& d) { d["messages"][0]["content"] = nlohmann::json::array({"a"}); }),
      edited([](nlohmann::json& d) { d["messages"][0]["content"] = nlohmann::json{{"content", "a"}}; }),
      edited([](nlohmann::json& d) { d["messages"][1].erase("content"); }),
      edited([](nlohmann::json& d) { d["messages"][1]["role"] = "robot"; }),
      edited([](nlohmann::json& d) { d["messages"][1]["rating"] = 1.5; }),
      edited([](nlohmann::json& d) { d["messages"][1]["sources"] = nlohmann::json::array({1}); }),
      edited([](nlohmann::json& d) { d["messages"] = nlohmann::json{{"content", "a"}}; }),
      edited([](nlohmann::json& d) { d["messages"][0]["content"] = "a very long text, kept by the whole read only"; }),
      edited([](nlohmann::json& d) { d["title"] = 3; }),
      edited([](nlohmann::json& d) { d["updatedAt"] = "yesterday"; }),
      edited([](nlohmann::json& d) { d["attachments"] = nlohmann::json::array({nlohmann::json{{"content", 1}}}); }),
      edited([](nlohmann::json& d) { d["formatVersion"] = 2; }),
      edited([](nlohmann::json& d) { d["sensitivity"] = "sensitive"; }),
      edited([](nlohmann::json& d) { d["kind"] = "locked"; }),
      R"({"id":)",
      "\xEF\xBB\xBF" + good.dump(),
      good.dump() + std::string(1, '\0'),
  };
  std::vector<Uuid> ids;
  for (std::size_t n = 0; n < texts.size(); ++n) {
    const Uuid id = idNumber(static_cast<int>(n) + 1);
    Files::replaceAtomically(fileOf(id), stringOf(box.seal(bytesOf(texts[n]), id.string())));
    ids.push_back(id);
  }
  // A locked chat, a damaged envelope and a chat sealed under another key.
  store.saveLocked(chat(idNumber(50), "Locked"), someLockRecord(), chatKey, true);
  store.saveLocked(chat(idNumber(51), "Envelope"), someLockRecord(), chatKey, false);
  nlohmann::json envelope = documentOf(idNumber(51));
  // Without hidden the envelope is damaged, so this chat must drop out of both listings although
  // its kind says locked.
  envelope.erase("hidden");
  plant(idNumber(51), envelope);
  SealedRecordFile::write(fileOf(idNumber(52)), SecretBox(SecretBox::generateKey()), idNumber(52).string(), good);

  // The whole listing serves as the yardstick, so no entry above says whether it should be kept.
  // Two fresh stores are used, so neither listing profits from the other's memory.
  const std::vector<StoredChat> whole = freshStore().listAll();
  std::vector<StoredChatSummary> expected;
  for (const StoredChat& c : whole)
    expected.push_back(c.conversation() ? StoredChatSummary{ChatSummary::of(*c.conversation())}
                                        : StoredChatSummary{*c.lockedHeader()});
  TranscriptStore other = freshStore();
  EXPECT_EQ(other.listSummaries(), expected);
  EXPECT_GE(expected.size(), 6U);  // the good ones, not only the locked chat
  // The locked chat met by the summary listing is remembered as such.
  EXPECT_EQ(errorOf<TranscriptError>([&] { other.save(chat(idNumber(50), "Open")); }),
            TranscriptError::wouldOverwriteLockedChat());
}

}  // namespace transcript_store_tests

namespace transcript_store_tests {
namespace {

// The form listSummaries must give, derived from chats read whole: conversation() is null for a
// locked chat, which is then told by its header.
std::vector<StoredChatSummary> summariesOf(const std::vector<StoredChat>& chats) {
  std::vector<StoredChatSummary> summaries;
  for (const StoredChat& c : chats)
    summaries.push_back(c.conversation() ? StoredChatSummary{ChatSummary::of(*c.conversation())}
                                         : StoredChatSummary{*c.lockedHeader()});
  return summaries;
}

fs::path summaryFileOf(const fs::path& folder, const Uuid& id) { return folder / (id.string() + ".summary"); }

// The summaries kept beside the chats answer as reading every chat whole does, through every change this
// store and an older version (which leaves summaries alone) can make, and through damage to the summaries.
TEST_F(TranscriptStoreTest, KeptSummariesAgreeWithTheWholeListingThroughEveryChange) {
  // Varies what a summary can hold with n: message count, sensitivity, attachments, and a fraction
  // of a second that the stamp drops. Chat 5 gets 5 % 3 + 1 = 3 attachments and a time 500
  // milliseconds past the second.
  const auto saveChat = [&](int n, int messages, std::int64_t when) {
    std::vector<ChatMessage> list;
    for (int m = 0; m < messages; ++m) list.push_back(message(m % 2 == 0 ? Role::user : Role::assistant, "text " + std::to_string(m)));
    Conversation c = chat(idNumber(n), "Chat " + std::to_string(n), std::move(list));
    if (n % 4 == 0) c.sensitivity = Sensitivity::sensitive;
    if (n % 5 == 0) {
      c.attachments.emplace();
      for (int a = 0; a <= n % 3; ++a)
        c.attachments->push_back(Attachment::make(idNumber(1000 + a), "note.txt", "attached " + std::to_string(a), false));
    }
    now = at(when, n % 3 * 250);
    store.save(c);
  };
  // The times repeat after seven chats, so chats 0, 7 and 14 share a stamp and their order rests
  // on the name.
  for (int n = 0; n < 40; ++n) saveChat(n, n % 6, n % 7 * 60);
  for (int n = 40; n < 44; ++n) {
    now = at(n * 60);
    store.saveLocked(chat(idNumber(n), "Locked " + std::to_string(n)), someLockRecord(), chatKey, n % 2 == 0);
  }
  // As an older version writes: the chat file alone.
  const auto olderVersionSaves = [&](int n, const std::string& title) {
    // The file alone is written, so a summary already there now describes an earlier state of the
    // chat. The times from 9000 seconds on differ from those of the first saves.
    Conversation c = asSaved(chat(idNumber(n), title, {message(Role::user, "from before")}), at(9000 + n));
    if (n % 2 == 0) c.attachments = std::vector{Attachment::make(idNumber(2000), "old.txt", "from before", false)};
    plant(idNumber(n), c);
  };
  for (int n = 44; n < 50; ++n) olderVersionSaves(n, "Older " + std::to_string(n));

  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The steps build on one another: each change meets the folder as the one before left it, so
  // their order matters. The first two change nothing; the first listing has to make the missing
  // summaries and the second can use them.
  const std::vector<Step> steps = {
      {"chats without summaries", [] {}},
      {"every chat summarised", [] {}},
      {"saved again with more messages", [&] { for (int n = 0; n < 40; n += 5) saveChat(n, 9, 20000 + n); }},
      {"removed", [&] { for (int n = 1; n < 40; n += 9) store.remove(idNumber(n)); }},
      {"locked",
       [&] {
         now = at(30000);
         store.saveLocked(chat(idNumber(2), "Now locked"), someLockRecord(), chatKey, true);
       }},
      {"unlocked",
       [&] {
         now = at(30100);
         store.removeLock(chat(idNumber(41), "Free again", {message(Role::user, "hi")}));
       }},
      {"an older version saves summarised chats", [&] { for (int n = 3; n < 40; n += 8) olderVersionSaves(n, "Rewritten " + std::to_string(n)); }},
      {"an older version deletes summarised chats", [&] { for (int n = 6; n < 40; n += 11) fs::remove(fileOf(idNumber(n))); }},
      {"summaries damaged", [&] {
         Files::replaceAtomically(summaryFileOf(folder, idNumber(7)), "");
         const std::string whole = readText(summaryFileOf(folder, idNumber(8)));
         // Cutting the last byte breaks the tag of an otherwise good record.
         Files::replaceAtomically(summaryFileOf(folder, idNumber(8)), whole.substr(0, whole.size() - 1));
         fs::remove(summaryFileOf(folder, idNumber(9)));
       }},
      {"another chat's summary in its place",
       [&] { fs::copy_file(summaryFileOf(folder, idNumber(20)), summaryFileOf(folder, idNumber(21)), fs::copy_options::overwrite_existing); }},
      {"an earlier summary of the same chat put back",
       [&] {
         // This summary is genuine and sealed for the right chat, only out of date, so opening it
         // is not enough: the store has to notice that the chat's file has changed since.
         const std::string earlier = readText(summaryFileOf(folder, idNumber(12)));
         saveChat(12, 3, 40000);
         Files::replaceAtomically(summaryFileOf(folder, idNumber(12)), earlier);
       }},
      {"a chat file damaged", [&] { Files::replaceAtomically(fileOf(idNumber(13)), "not a sealed chat"); }},
      {"a link in a chat file's place",
       [&] {
         fs::remove(fileOf(idNumber(14)));
         // The link leads to another chat's file, but a link is not read as a chat, as the test on
         // symbolic links shows.
         fs::create_symlink(fileOf(idNumber(15)), fileOf(idNumber(14)));
       }},
      {"a folder in a summary's place",
       [&] {
         fs::remove(summaryFileOf(folder, idNumber(16)));
         // No summary file can be read or written here, and the chat itself must still be listed.
         fs::create_directory(summaryFileOf(folder, idNumber(16)));
       }},
  };
  for (const Step& step : steps) {
    step.change();
    // Taken after the change by a store that reads the chats whole, so it is the truth that both
    // listings are held to.
    const std::vector<StoredChatSummary> expected = summariesOf(freshStore().listAll());
    // The long-lived store answers first, with whatever it remembers from earlier steps, and has
    // to make good what the change left out of date.
    EXPECT_EQ(store.listSummaries(), expected) << step.name;
    // The listing after it uses the summaries the first one kept, and still agrees.
    EXPECT_EQ(freshStore().listSummaries(), expected) << step.name << ", listed again";
  }
  // No summary stays without its chat.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".summary")) continue;
    // 8 is the length of ".summary"; what is left is the chat's identifier.
    EXPECT_TRUE(fs::exists(folder / (name.substr(0, name.size() - 8) + ".sundrelane"))) << name;
  }
}

// A summary kept by an earlier build is used while it holds every field a row shows; one that lacks a field,
// or comes from a newer build, is made again from its chat and kept in the current form.
TEST_F(TranscriptStoreTest, SummariesOfAnotherFormatAreUsedOrMadeAgain) {
  Conversation attached = chat(idNumber(1), "Attached", {message(Role::user, "hi")});
  attached.attachments = std::vector{Attachment::make(idNumber(9), "a.txt", "some text", false)};
  store.save(attached);
  store.saveLocked(chat(idNumber(2), "Locked"), someLockRecord(), chatKey, false);
  const std::vector<StoredChatSummary> truth = summariesOf(freshStore().listAll());
  ASSERT_EQ(truth.size(), 2U);

  const auto summaryOf = [&](const Uuid& id) {
    // A summary is sealed by the master key under the identifier followed by " summary", so it
    // opens neither as the chat nor for another chat.
    return SealedRecordFile::open(box, id.string() + " summary", bytesOf(readText(summaryFileOf(folder, id))));
  };
  const auto replaceSummary = [&](const Uuid& id, const nlohmann::json& document) {
    Files::replaceAtomically(summaryFileOf(folder, id),
                             stringOf(SealedRecordFile::seal(box, id.string() + " summary", document)));
  };
  // Kept to start each case from a current summary and to restore both files afterwards.
  const nlohmann::json openSummary = summaryOf(idNumber(1));
  const nlohmann::json lockedSummary = summaryOf(idNumber(2));

  struct Case {
    const char* name;
    Uuid id;
    std::function<void(nlohmann::json&)> edit;
    bool used;  // the planted summary answers, rather than the chat read again
  };
  // Use is decided by the fields as well as the format: the locked summary of format 1 has what a
  // header needs and is used, while the open one that lacks attachmentCount is made again even in
  // the current format. Formats 0 and 3 are not used for an open chat.
  const std::vector<Case> cases = {
      {"an open chat's, format 1, without the fields added since", idNumber(1),
       [](nlohmann::json& d) {
         d["summaryFormat"] = 1;
         d["chat"].erase("attachmentCount");
         d["chat"].erase("incognito");
       },
       false},
      {"an open chat's, current format, missing the attachment count", idNumber(1),
       [](nlohmann::json& d) { d["chat"].erase("attachmentCount"); }, false},
      {"an open chat's from a newer format", idNumber(1), [](nlohmann::json& d) { d["summaryFormat"] = 3; }, false},
      {"an open chat's of format 0", idNumber(1), [](nlohmann::json& d) { d["summaryFormat"] = 0; }, false},
      {"a locked chat's, format 1, which has every field of a header", idNumber(2),
       [](nlohmann::json& d) {
         d["summaryFormat"] = 1;
         d["locked"]["hidden"] = true;
       },
       true},
  };
  for (const Case& c : cases) {
    nlohmann::json planted = c.id == idNumber(1) ? openSummary : lockedSummary;
    c.edit(planted);
    // The title (or the hidden mark) tells whose answer it is.
    if (planted.contains("chat")) planted["chat"]["title"] = "From the summary";
    replaceSummary(c.id, planted);

    // The listing also writes back, which is why the kept file is read after it.
    std::vector<StoredChatSummary> listed = freshStore().listSummaries();
    const nlohmann::json kept = summaryOf(c.id);
    if (c.used) {
      // A summary that is used stays as planted, in its old format.
      EXPECT_EQ(kept, planted) << c.name;
      EXPECT_NE(listed, truth) << c.name;
    } else {
      EXPECT_EQ(listed, truth) << c.name;
      EXPECT_EQ(kept.value("summaryFormat", 0), 2) << c.name;
      EXPECT_EQ(freshStore().listSummaries(), truth) << c.name << ", listed again";
    }
    // Puts both summaries back, so each case changes just one file of a sound pair.
    replaceSummary(idNumber(1), openSummary);
    replaceSummary(idNumber(2), lockedSummary);
  }
}

// A locked chat's summary tells what its envelope tells and nothing more: its title is not there for the
// master key alone to read, and the open chat's summary does not outlast the lock.
TEST_F(TranscriptStoreTest, ALockedChatsSummaryHoldsNoTitle) {
  store.save(chat(idNumber(1), "A secret title", {message(Role::user, "hi")}));
  ASSERT_TRUE(fs::exists(summaryFileOf(folder, idNumber(1))));
  // Locking has to replace the open chat's summary, which holds the title and opens with the
  // master key.
  store.saveLocked(chat(idNumber(1), "A secret title"), someLockRecord(), chatKey, false);
  const nlohmann::json summary =
      SealedRecordFile::open(box, idNumber(1).string() + " summary", bytesOf(readText(summaryFileOf(folder, idNumber(1)))));
  // Searches the whole JSON text, so the title would be found under whatever key it stood.
  EXPECT_EQ(summary.dump().find("secret"), std::string::npos) << summary.dump();
  EXPECT_EQ(store.listSummaries(), (std::vector<StoredChatSummary>{StoredChatSummary{LockedChatHeader{idNumber(1), at(0), false}}}));
}

fs::path wordsFileOf(const fs::path& folder, const Uuid& id) { return folder / (id.string() + ".words"); }

// The words a store keeps beside each open chat are those its maker makes of the chat now in the file, through
// every change this store and an older version (which knows nothing of words) can make and through damage to
// the words and summaries; a locked chat's words cannot be opened, and are gone once listed; and no chat whose
// words are kept is read for them.
TEST_F(TranscriptStoreTest, KeptWordsAreThoseOfTheChatNowInItsFileThroughEveryChange) {
  // Counts the calls of the maker, including those the test makes itself for its expected values,
  // so it is set back to zero before a count is checked.
  int made = 0;
  // Uses the title and each message text, so a rename or an added message changes the words.
  const auto wordsOf = [&made](const Conversation& c) {
    ++made;
    nlohmann::json words{{"title", c.title}, {"messages", nlohmann::json::array()}};
    for (const ChatMessage& m : c.messages) words["messages"].push_back(m.content);
    return words;
  };
  const auto worded = [&](std::int64_t format = 1) {
    // The format number goes with the maker: words kept under another number are made again, as
    // the end of the test checks with 2.
    return std::make_unique<TranscriptStore>(folder, box, [this] { return now; }, TranscriptStore::Words{format, wordsOf});
  };
  const std::unique_ptr<TranscriptStore> saver = worded();
  const auto saveChat = [&](int n, const std::string& title, int messages) {
    std::vector<ChatMessage> list;
    for (int m = 0; m < messages; ++m) list.push_back(message(m % 2 ? Role::assistant : Role::user, title + " " + std::to_string(m)));
    saver->save(chat(idNumber(n), title, std::move(list)));
  };
  for (int n = 0; n < 24; ++n) saveChat(n, "Chat " + std::to_string(n), n % 5);
  const auto lock = [&](int n) { saver->saveLocked(chat(idNumber(n), "Locked"), someLockRecord(), chatKey, false); };
  // Chat 24 starts locked, and the later step that unlocks it must give it words.
  lock(24);
  const auto summaryOf = [&](int n) {
    return SealedRecordFile::open(box, idNumber(n).string() + " summary", bytesOf(readText(summaryFileOf(folder, idNumber(n)))));
  };

  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"saved", [] {}},
      {"renamed and added to", [&] { for (int n = 0; n < 24; n += 5) saveChat(n, "Renamed " + std::to_string(n), 7); }},
      {"removed", [&] { saver->remove(idNumber(1)); }},
      {"locked",
       [&] {
         lock(2);
         EXPECT_FALSE(fs::exists(wordsFileOf(folder, idNumber(2)))) << "locking takes the words away";
       }},
      {"unlocked", [&] { saver->removeLock(chat(idNumber(24), "Free again", {message(Role::user, "hi")})); }},
      {"an older version saves", [&] { plant(idNumber(3), asSaved(chat(idNumber(3), "Older", {message(Role::user, "x")}), at(9))); }},
      {"an older version deletes", [&] { fs::remove(fileOf(idNumber(4))); }},
      {"an older version locks",
       [&] {
         // The words are saved before locking and put back after it, because locking by this
         // version deletes them. What remains is the state an older version would leave.
         const std::string kept = readText(wordsFileOf(folder, idNumber(6)));
         lock(6);
         Files::replaceAtomically(wordsFileOf(folder, idNumber(6)), kept);
         // What it leaves cannot be opened: the key went with the open chat's summary.
         EXPECT_FALSE(summaryOf(6).contains("wordsKey"));
         EXPECT_THROW(SealedRecordFile::read(wordsFileOf(folder, idNumber(6)), box, idNumber(6).string() + " words"),
                      SecretBoxError);
       }},
      {"an older version's summary in place",
       [&] {
         // Without wordsKey the kept words cannot be opened, so the store must make the words of
         // this chat anew and keep them again.
         nlohmann::json older = summaryOf(10);
         ASSERT_TRUE(older.contains("wordsKey"));
         older.erase("wordsKey");
         Files::replaceAtomically(summaryFileOf(folder, idNumber(10)),
                                  stringOf(SealedRecordFile::seal(box, idNumber(10).string() + " summary", older)));
       }},
      {"a summary damaged", [&] { Files::replaceAtomically(summaryFileOf(folder, idNumber(13)), "not a summary"); }},
      {"words damaged", [&] { Files::replaceAtomically(wordsFileOf(folder, idNumber(7)), "not sealed words"); }},
      {"another chat's words in its place",
       [&] { fs::copy_file(wordsFileOf(folder, idNumber(8)), wordsFileOf(folder, idNumber(9)), fs::copy_options::overwrite_existing); }},
      {"an earlier words file of the same chat put back",
       [&] {
         // These words belong to this chat but not to its present text, so the store must not take
         // them for current.
         const std::string earlier = readText(wordsFileOf(folder, idNumber(11)));
         saveChat(11, "Said more", 3);
         Files::replaceAtomically(wordsFileOf(folder, idNumber(11)), earlier);
       }},
      {"a chat file damaged", [&] { Files::replaceAtomically(fileOf(idNumber(12)), "not a sealed chat"); }},
  };
  for (const Step& step : steps) {
    step.change();
    SCOPED_TRACE(step.name);
    // A new store for each step, hiding the fixture's member of the same name, so what it gives
    // comes from the folder and not from memory.
    const std::unique_ptr<TranscriptStore> store = worded();
    // The listing has to run first: it removes words whose chat is locked or gone, which the check
    // of leftover files below counts on.
    store->listSummaries();
    for (int n = 0; n < 25; ++n) {
      std::optional<nlohmann::json> expected;
      try {
        // Expected words are the maker's answer for the chat as loaded now; that call raises the
        // count too.
        expected = wordsOf(store->load(idNumber(n)));
      } catch (const std::exception&) {
        // Missing, damaged or locked: no words.
      }
      EXPECT_EQ(store->words(idNumber(n)), expected) << n;
    }
    // Every chat that can have words has them kept now: asked again, none is made.
    made = 0;
    // A new store for every chat, so only words kept on disk can answer without the maker.
    for (int n = 0; n < 25; ++n) worded()->words(idNumber(n));
    EXPECT_EQ(made, 0);
    // Once listed, words stay only beside chats that are open.
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (!name.ends_with(".words")) continue;
      // 6 is the length of ".words". load throws for a locked or missing chat, so words left
      // beside one fail here.
      EXPECT_NO_THROW(store->load(*Uuid::parse(name.substr(0, name.size() - 6)))) << name;
    }
  }

  // Words made another way (another version's) are made again, and kept in this way.
  made = 0;
  // Two calls are counted: one by the store, whose kept words carry format 1, and one by the test
  // for the expected value.
  EXPECT_EQ(worded(2)->words(idNumber(0)), wordsOf(saver->load(idNumber(0))));
  EXPECT_EQ(made, 2);
  // Now the words are kept in format 2, so just the test's own call adds to the count, from 2 to
  // 3.
  EXPECT_EQ(worded(2)->words(idNumber(0)), wordsOf(saver->load(idNumber(0))));
  EXPECT_EQ(made, 3);
  // A store that keeps no words gives none.
  EXPECT_EQ(freshStore().words(idNumber(0)), std::nullopt);
}

}  // namespace
}  // namespace transcript_store_tests
