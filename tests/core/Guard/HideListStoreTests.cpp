/*
 * Checks how HideListStore loads and saves its sealed file, mostly by what happens when the file
 * already there is absent, older, newer or unreadable. The fixture can write that file directly,
 * past save(), to set up states the store would not produce itself. The rule behind most tests is
 * that save() must not replace a file the store cannot read, so the bytes on disk are compared
 * before and after.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Guard/HideListStore.hpp"
#include "Platform/Files.hpp"
#include "Platform/Json.hpp"
#include "Records/SealedRecordFile.hpp"
#include "support/ErrorOf.hpp"
#include "support/TempDir.hpp"

namespace hide_list_store_tests {

using namespace sundrelane;
using orvik::test::errorOf;

namespace {

constexpr std::string_view context = "orvik.hide-list";

// The order of the members matters: folder is built from dir, and store from folder and box.
// Members are destroyed in reverse, so the temporary directory goes last.
struct HideListStoreTest : ::testing::Test {
  orvik::test::TempDir dir;
  SecretBox box{SecretBox::generateKey()};
  std::filesystem::path folder = dir / "Sundrelane";
  HideListStore store{folder, box};

  // The default context has to match the one the store uses, or load() could not open the file.
  // Passing another gives a file sealed with the right key but for a different purpose.
  void writeDocument(const nlohmann::json& document, std::string_view withContext = context) {
    SealedRecordFile::write(store.path(), box, withContext, document);
  }
  std::string bytesOnDisk() { return Files::readFile(store.path()).value_or(""); }
};

}  // namespace

TEST_F(HideListStoreTest, WithoutAFileLoadGivesTheDefaultListAndCreatesNothing) {
  EXPECT_EQ(store.path(), folder / "hide-list.sundrelane");
  EXPECT_EQ(store.load(), HideList{});
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(HideListStoreTest, SavedListReadsBackAsTypedAndAlwaysAsVersionOne) {
  const HideList list{.version = 7, .terms = {" Acme ", "acme", "", "Beta Corp"}, .neverHide = {"Paris"}, .findNames = false};
  store.save(list);
  HideList expected = list;
  expected.version = 1;
  EXPECT_EQ(store.load(), expected);
  // " Acme " is trimmed, "acme" is then a repeat, and the empty term is dropped. "Beta Corp" comes
  // ahead of "Acme" although it was typed later.
  EXPECT_EQ(store.load().cleanTerms(), (std::vector<std::string>{"Beta Corp", "Acme"}));
  // The mask keeps only the read, write and execute bits, which must belong to the owner alone.
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

// load() reports the version found in the file; only saving sets it to 1.
TEST_F(HideListStoreTest, OlderVersionReadsAsWritten) {
  writeDocument(nlohmann::json::parse(R"({"version":0,"terms":["x"],"neverHide":[],"findNames":true})"));
  EXPECT_EQ(store.load(), (HideList{.version = 0, .terms = {"x"}, .neverHide = {}, .findNames = true}));
}

TEST_F(HideListStoreTest, NewerFileIsRefusedAndNeverOverwritten) {
  writeDocument(nlohmann::json::parse(R"({"version":2,"terms":[],"neverHide":[],"findNames":true})"));
  const std::string before = bytesOnDisk();
  EXPECT_EQ(errorOf<HideListError>([&] { store.load(); }), HideListError::newerFormat(2));
  // Even a save that never loaded first must notice the newer file, so save() has to look at what
  // is on disk before it writes.
  EXPECT_EQ(errorOf<HideListError>([&] { store.save(HideList{}); }), HideListError::newerFormat(2));
  EXPECT_EQ(bytesOnDisk(), before);
}

TEST_F(HideListStoreTest, UnreadableFileFailsToLoadAndIsKeptOnSave) {
  struct Case {
    const char* name;
    std::function<void()> write;
    // The cases fail with different error types, JsonError for the missing key and SecretBoxError
    // for the wrong key or context, so each one reduces its own check to a bool.
    std::function<bool()> loadFails;
  };
  const Case cases[] = {
      {"missing key",
       [&] { writeDocument(nlohmann::json::parse(R"({"version":1,"terms":[],"neverHide":[]})")); },
       [&] { return errorOf<JsonError>([&] { store.load(); }).has_value(); }},
      {"other key",
       [&] {
         SecretBox other{SecretBox::generateKey()};
         SealedRecordFile::write(store.path(), other, context, nlohmann::json(HideList{}));
       },
       [&] { return errorOf<SecretBoxError>([&] { store.load(); }).has_value(); }},
      {"other store's context",
       [&] { writeDocument(nlohmann::json(HideList{}), "orvik.todos"); },
       [&] { return errorOf<SecretBoxError>([&] { store.load(); }).has_value(); }},
  };
  // Each write replaces the file left by the case before. The bytes are read after it and before
  // load() and save(), so a change made by either one would show.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.write();
    const std::string before = bytesOnDisk();
    EXPECT_TRUE(c.loadFails());
    EXPECT_TRUE(errorOf<SealedFileError>([&] { store.save(HideList{.terms = {"new"}}); }).has_value());
    EXPECT_EQ(bytesOnDisk(), before);
  }
}

}  // namespace hide_list_store_tests
