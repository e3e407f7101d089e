/*
 * Checks the sealed, on-disk record of what was sent to whom: how an entry is counted up from
 * findings, how it is stored, and what happens to files that cannot be used. The fixture gives
 * each test its own folder and key, and tests either go through SendLedger or plant a sealed
 * document directly to imitate a file from elsewhere. Damaged files are moved aside by writing
 * operations and left alone by reading, while files of a newer format are refused by both. The
 * last test records from several threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "Guard/SendLedger.hpp"
#include "Platform/Files.hpp"
#include "Platform/Json.hpp"
#include "Records/SealedRecordFile.hpp"
#include "support/ErrorOf.hpp"
#include "support/SetAsideFiles.hpp"
#include "support/TempDir.hpp"

namespace send_ledger_tests {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// Has to match the context the ledger itself seals with, because the tests plant files for the
// ledger to open and open files the ledger wrote.
constexpr std::string_view kContext = "orvik.send-ledger";
// The name gives the time in UTC; it is stored as "2026-03-01T09:30:00Z", which a test below
// checks.
constexpr std::int64_t k2026_03_01_093000 = 1772357400;

Date at(std::int64_t secondsSinceEpoch) { return Date{std::chrono::seconds{secondsSinceEpoch}}; }

// The range {0, 1} is filler: the tests look at kinds and counts, not at positions.
PIIFinding finding(PIIKind kind, std::string text) { return PIIFinding{kind, std::move(text), {0, 1}}; }

// Whole seconds only, so an entry made here equals the one read back from the file.
LedgerEntry entryAt(std::int64_t second, LedgerEntry::Action action = LedgerEntry::Action::sentHidden) {
  return LedgerEntry::make(at(second), {"Anthropic"}, action, {finding(PIIKind::email, "a@b.example")});
}

// Members are initialised in the order they are declared, so dir has to come before folder and
// folder before file. The folder is only named here, not created, which lets a test check that
// reading leaves the disk untouched.
class SendLedgerTest : public ::testing::Test {
 protected:
  orvik::test::TempDir dir;
  SecretBox box{SecretBox::generateKey()};
  fs::path folder = dir / "Sundrelane";
  fs::path file = folder / "send-ledger.sundrelane";

  // Puts `document` in the ledger's file as it is, sealed as the ledger seals.
  void plant(const nlohmann::json& document) { SealedRecordFile::write(file, box, kContext, document); }

  // A file that exists and opens with no key the ledger has.
  void plantUnopenable() { SealedRecordFile::write(file, SecretBox(SecretBox::generateKey()), kContext, {{"version", 1}}); }

  // The placeholder lets a comparison with earlier contents fail with a readable message when the
  // file has gone.
  std::string bytes() const { return Files::readFile(file).value_or("(missing)"); }
};

}  // namespace

TEST(LedgerEntry, CountsFindingsByKindAndByCheck) {
  const LedgerEntry entry = LedgerEntry::make(
      at(k2026_03_01_093000), {"OpenRouter"}, LedgerEntry::Action::sentHidden,
      {finding(PIIKind::email, "a@b.example"), finding(PIIKind::personName, "Ada"), finding(PIIKind::email, "c@d.example")});
  // Only kinds that occur get a key. The second map adds up the same findings by the check that
  // found them: two emails count as patterns 2, one person name as nameFinder 1.
  EXPECT_EQ(entry.countsByKind, (std::map<std::string, std::int64_t>{{"email", 2}, {"personName", 1}}));
  EXPECT_EQ(entry.countsByCheck, (std::map<std::string, std::int64_t>{{"patterns", 2}, {"nameFinder", 1}}));

  const LedgerEntry none = LedgerEntry::make(at(k2026_03_01_093000), {"OpenAI"}, LedgerEntry::Action::cancelled, {});
  EXPECT_TRUE(none.countsByKind.empty());
  EXPECT_TRUE(none.countsByCheck.empty());
  EXPECT_NE(none.id, entry.id);

  // Covers the other checks, one finding each. An organization counts under nameFinder like a
  // person name, and an IP address under patterns like an email. Empty recipients and time zero
  // are accepted.
  const LedgerEntry every = LedgerEntry::make(at(0), {}, LedgerEntry::Action::sentAsWritten,
                                              {finding(PIIKind::listedTerm, "Acme"), finding(PIIKind::streetAddress, "1 Main St"),
                                               finding(PIIKind::organization, "Acme Corp"), finding(PIIKind::ipAddress, "10.0.0.1")});
  EXPECT_EQ(every.countsByCheck, (std::map<std::string, std::int64_t>{
                                     {"hideList", 1}, {"addressFinder", 1}, {"nameFinder", 1}, {"patterns", 1}}));
}

TEST(LedgerEntry, OpenRouterAddsTheCompanyBehindTheModel) {
  // The first argument is the provider's identifier and decides whether a second recipient is
  // added; the second is the name shown to the user.
  EXPECT_EQ(Recipients::names("openrouter", "OpenRouter"),
            (std::vector<std::string>{"OpenRouter", "the AI company whose model you chose"}));
  EXPECT_EQ(Recipients::names("anthropic", "Anthropic"), std::vector<std::string>{"Anthropic"});
  EXPECT_EQ(Recipients::names("openai", "OpenAI"), std::vector<std::string>{"OpenAI"});
}

TEST_F(SendLedgerTest, WithoutAFileThereAreNoEntriesAndNothingIsCreated) {
  SendLedger ledger(folder, box);
  EXPECT_TRUE(ledger.entries().empty());
  // Neither constructing the ledger nor reading it may create the folder; only a write does.
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(ledger.setAsideFile(), std::nullopt);
}

TEST_F(SendLedgerTest, ARecordedEntryReadsBackAsStoredWithItsFields) {
  SendLedger ledger(folder, box);
  // Sub-second parts are not stored; the entry holds the time as it reads back.
  const LedgerEntry entry =
      LedgerEntry::make(at(k2026_03_01_093000) + std::chrono::milliseconds(750), Recipients::names("openrouter", "OpenRouter"),
                        LedgerEntry::Action::sentHidden,
                        {finding(PIIKind::email, "a@b.example"), finding(PIIKind::email, "c@d.example"),
                         finding(PIIKind::personName, "Ada")});
  ledger.record(entry);
  EXPECT_EQ(ledger.entries(), std::vector<LedgerEntry>{entry});
  // Exactly read and write for the owner: one extra bit for group or others fails the test.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // Opens the file without the ledger, to fix the stored names and spellings. They are a file
  // format: renaming a field would make existing files fail to decode, as the test of undecodable
  // documents shows.
  const nlohmann::json stored = *SealedRecordFile::read(file, box, kContext);
  EXPECT_EQ(stored["version"], 1);
  const nlohmann::json& first = stored["entries"][0];
  EXPECT_EQ(first["id"], entry.id.string());
  EXPECT_EQ(first["time"], "2026-03-01T09:30:00Z");
  EXPECT_EQ(first["recipients"], nlohmann::json({"OpenRouter", "the AI company whose model you chose"}));
  EXPECT_EQ(first["action"], "sentHidden");
  EXPECT_EQ(first["countsByKind"], nlohmann::json({{"email", 2}, {"personName", 1}}));
  EXPECT_EQ(first["countsByCheck"], nlohmann::json({{"patterns", 2}, {"nameFinder", 1}}));
}

TEST_F(SendLedgerTest, KeepsTheNewestFiveHundredEntries) {
  SendLedger ledger(folder, box);
  // A file of 600 (an older program, or one with another cap) is cut in one record.
  std::vector<LedgerEntry> many;
  // Times rise by a second per entry, so the position in the list and the age agree.
  for (int i = 0; i < 600; ++i) many.push_back(entryAt(k2026_03_01_093000 + i));
  plant({{"version", 1}, {"entries", many}});
  const LedgerEntry newest = entryAt(k2026_03_01_093000 + 600, LedgerEntry::Action::cancelled);
  ledger.record(newest);
  std::vector<LedgerEntry> kept = ledger.entries();
  ASSERT_EQ(kept.size(), 500u);
  // 600 planted plus 1 recorded is 601, so the oldest 101 go, indexes 0 to 100. The first one kept
  // is many[101], and index 498 holds many[101 + 498] = many[599].
  EXPECT_EQ(kept.front(), many[101]);
  EXPECT_EQ(kept[498], many[599]);
  EXPECT_EQ(kept.back(), newest);

  // At exactly 500, one more pushes the oldest out.
  const LedgerEntry next = entryAt(k2026_03_01_093000 + 601);
  ledger.record(next);
  kept = ledger.entries();
  ASSERT_EQ(kept.size(), 500u);
  EXPECT_EQ(kept.front(), many[102]);
  EXPECT_EQ(kept.back(), next);
}

TEST_F(SendLedgerTest, AnUnreadableFileIsSetAsideByRecordButNeverByReading) {
  SendLedger ledger(folder, box);
  plantUnopenable();
  const std::string damaged = bytes();
  // Reading reports the failure and changes nothing, so a mere look at the ledger cannot move the
  // user's file.
  EXPECT_TRUE(orvik::test::errorOf<SecretBoxError>([&] { ledger.entries(); }));
  EXPECT_TRUE(orvik::test::setAsideFilesIn(folder).empty());
  EXPECT_EQ(bytes(), damaged);

  const LedgerEntry entry = entryAt(k2026_03_01_093000);
  ledger.record(entry);
  const std::vector<fs::path> aside = orvik::test::setAsideFilesIn(folder);
  ASSERT_EQ(aside.size(), 1u);
  const std::string name = aside[0].filename().string();
  // The time in the name is written with hyphens where a clock time would have colons.
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(send-ledger\.sundrelane\.unreadable-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ)")))
      << name;
  // setAsideFile() gives the bare file name, without the folder.
  EXPECT_EQ(ledger.setAsideFile(), name);
  EXPECT_EQ(Files::readFile(aside[0]), damaged);
  EXPECT_EQ(ledger.entries(), std::vector<LedgerEntry>{entry});

  // A second damaged file within the same second takes the next free name instead of failing.
  plant({{"version", 1}, {"entries", {{{"id", entry.id}, {"action", "sentSomehow"}}}}});
  ledger.record(entry);
  ASSERT_EQ(orvik::test::setAsideFilesIn(folder).size(), 2u);
  EXPECT_NE(ledger.setAsideFile(), name);
  EXPECT_EQ(ledger.entries(), std::vector<LedgerEntry>{entry});
}

TEST_F(SendLedgerTest, DocumentsThatDoNotDecodeAreUnreadable) {
  const nlohmann::json good = entryAt(k2026_03_01_093000);
  std::vector<nlohmann::json> bad;
  // One document per required field, each lacking just that field, so no field can quietly fall
  // back to a default.
  for (const char* key : {"id", "time", "recipients", "action", "countsByKind", "countsByCheck"}) {
    nlohmann::json missing = good;
    missing.erase(key);
    bad.push_back({{"version", 1}, {"entries", {missing}}});
  }
  nlohmann::json unknownAction = good;
  unknownAction["action"] = "sent";
  bad.push_back({{"version", 1}, {"entries", {unknownAction}}});
  nlohmann::json fractionalCount = good;
  // A count of 1.5 must be refused rather than cut to 1.
  fractionalCount["countsByKind"]["email"] = 1.5;
  bad.push_back({{"version", 1}, {"entries", {fractionalCount}}});
  bad.push_back({{"entries", nlohmann::json::array()}});
  bad.push_back({{"version", 1}});

  for (const nlohmann::json& document : bad) {
    plant(document);
    SendLedger ledger(folder, box);
    // The seal is good in each case, so the error is a JsonError and not the SecretBoxError that a
    // wrong key gives.
    EXPECT_TRUE(orvik::test::errorOf<JsonError>([&] { ledger.entries(); })) << document.dump();
  }
}

TEST_F(SendLedgerTest, ANewerFileIsRefusedAndKeptByEveryOperation) {
  SendLedger ledger(folder, box);
  // The entries are deliberately a string: the version has to be checked before they are decoded,
  // or this would come out as a JsonError instead of newerFormat(2).
  plant({{"version", 2}, {"entries", "not read"}});
  const std::string newer = bytes();
  EXPECT_EQ(orvik::test::errorOf<SendLedgerError>([&] { ledger.entries(); }), SendLedgerError::newerFormat(2));
  EXPECT_EQ(orvik::test::errorOf<SendLedgerError>([&] { ledger.record(entryAt(k2026_03_01_093000)); }),
            SendLedgerError::newerFormat(2));
  // Clearing would throw away what a newer program keeps: it is refused too.
  EXPECT_EQ(orvik::test::errorOf<SendLedgerError>([&] { ledger.clear(); }), SendLedgerError::newerFormat(2));
  EXPECT_EQ(bytes(), newer);
  // A newer file is not damaged, so it is not moved aside either and stays in place for the
  // program that can read it.
  EXPECT_TRUE(orvik::test::setAsideFilesIn(folder).empty());
  EXPECT_EQ(ledger.setAsideFile(), std::nullopt);
}

TEST_F(SendLedgerTest, ClearEmptiesTheLedgerAndSetsAnUnreadableFileAside) {
  SendLedger ledger(folder, box);
  ledger.clear();
  EXPECT_TRUE(ledger.entries().empty());
  // Clearing without a file still writes one: an empty document with its version, unlike reading,
  // which creates nothing.
  EXPECT_EQ(*SealedRecordFile::read(file, box, kContext), nlohmann::json({{"version", 1}, {"entries", nlohmann::json::array()}}));

  ledger.record(entryAt(k2026_03_01_093000));
  ledger.clear();
  EXPECT_TRUE(ledger.entries().empty());

  plantUnopenable();
  ledger.clear();
  EXPECT_TRUE(ledger.entries().empty());
  // Even clearing does not destroy a file it could not open; it moves it aside and starts an empty
  // one.
  EXPECT_EQ(orvik::test::setAsideFilesIn(folder).size(), 1u);
  EXPECT_TRUE(ledger.setAsideFile());
}

TEST_F(SendLedgerTest, RecordsFromSeveralThreadsAllLand) {
  SendLedger ledger(folder, box);
  constexpr int kThreads = 4, kEach = 10;
  // Sized before the threads start, so each thread appends only to its own inner vector and the
  // outer one is never resized under them.
  std::vector<std::vector<LedgerEntry>> made(kThreads);
  {
    // The jthreads join when this block ends, so the entries are read only after the last record()
    // has returned.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          made[t].push_back(entryAt(k2026_03_01_093000 + t * 100 + i));
          ledger.record(made[t].back());
        }
      });
  }
  const std::vector<LedgerEntry> stored = ledger.entries();
  // 4 threads with 10 entries each make 40, well under the cap of 500, so a smaller number means
  // that one write overwrote another.
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(kThreads * kEach));
  // Each thread's entries keep their own order.
  for (const std::vector<LedgerEntry>& own : made) {
    auto at = stored.begin();
    for (const LedgerEntry& entry : own) {
      // Each search starts at the previous match, so an entry stored before its predecessor is not
      // found. Entries of other threads may lie in between.
      at = std::find(at, stored.end(), entry);
      ASSERT_NE(at, stored.end());
    }
  }
}

}  // namespace send_ledger_tests
