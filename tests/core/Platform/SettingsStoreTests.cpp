/*
 * Checks that SettingsStore keeps typed values in a JSON file and treats that file with care. Each
 * test works in its own temporary folder, and most open a second store on the same path to see
 * what really reached the disk, because a store reads the file only when it is opened. The tests
 * cover the kinds of value, reads under the wrong kind, removal, batches, and what happens when
 * the file cannot be read or written. A write outside a batch saves at once.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Platform/Files.hpp"
#include "Platform/SettingsStore.hpp"
#include "support/FileText.hpp"
#include "support/TempDir.hpp"

namespace settings_store_tests {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

using orvik::test::readText;
using orvik::test::writeText;

// Counts entries of any sort directly in the folder, without going into subfolders.
int filesIn(const fs::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  orvik::test::TempDir dir;
  // Built from dir, so it must be declared after it. The config folder does not exist yet; the
  // store has to create it on the first write.
  fs::path file = dir / "config" / "settings.json";
};

TEST_F(SettingsStoreTest, KeepsEveryKindAcrossAReopen) {
  {
    // The inner block ends this store before the next one opens the file, so the values below can
    // come only from disk.
    SettingsStore store(file);
    store.write("flag", true);
    store.write("count", std::int64_t{-42});
    store.write("width", 252.5);
    // A character pointer converts to bool more readily than to std::string, so this checks that a
    // literal is stored as a string.
    store.write("name", "Work VPN");
    store.write("order", std::vector<std::string>{"mail", "search"});
    store.write("models", std::map<std::string, std::string>{{"ollama", "llama3"}});
    // The zero and the FF byte show that the data is not treated as text.
    store.write("shortcut", Bytes{0x7b, 0x00, 0xff});
  }
  SettingsStore store(file);
  EXPECT_EQ(store.kind("flag"), SettingsStore::Kind::boolean);
  EXPECT_EQ(store.readBoolObject("flag"), true);
  EXPECT_EQ(store.readInteger("count"), -42);
  EXPECT_EQ(store.readReal("width"), 252.5);
  EXPECT_EQ(store.readString("name"), "Work VPN");
  EXPECT_EQ(store.readStringArray("order"), (std::vector<std::string>{"mail", "search"}));
  EXPECT_EQ(store.readDictionary("models"), (std::map<std::string, std::string>{{"ollama", "llama3"}}));
  EXPECT_EQ(store.readBytes("shortcut"), (Bytes{0x7b, 0x00, 0xff}));
}

TEST_F(SettingsStoreTest, TellsAbsentFromAnotherKind) {
  SettingsStore store(file);
  store.write("showIntro", "yes");
  store.write("sidebarWidth", "wide");
  store.write("historyLimit", 3.9);
  // A whole number stored as an integer, read below as a real and as a string.
  store.write("real", std::int64_t{7});

  EXPECT_EQ(store.kind("missing"), std::nullopt);
  EXPECT_EQ(store.readBoolObject("showIntro"), std::nullopt);  // a string is no Boolean
  EXPECT_FALSE(store.readBool("showIntro"));
  EXPECT_FALSE(store.readBool("missing"));
  EXPECT_EQ(store.readReal("sidebarWidth"), std::nullopt);
  // readInteger() answers 0 for a value of another kind just as for a missing key, so a caller who
  // must tell them apart needs kind().
  EXPECT_EQ(store.readInteger("sidebarWidth"), 0);
  EXPECT_EQ(store.readInteger("missing"), 0);
  EXPECT_EQ(store.readInteger("historyLimit"), 3);  // a real is cut toward zero
  EXPECT_EQ(store.readReal("real"), 7.0);           // an integer is a number too
  EXPECT_EQ(store.readString("real"), std::nullopt);
  EXPECT_EQ(store.readStringArray("showIntro"), std::nullopt);
  EXPECT_EQ(store.readDictionary("showIntro"), std::nullopt);
  EXPECT_EQ(store.readBytes("showIntro"), std::nullopt);
}

TEST_F(SettingsStoreTest, ReadsNoListOrDictionaryWithAnElementOfAnotherKindButKeepsIt) {
  fs::create_directories(file.parent_path());
  // Each dictionary or list holds one element that is not a string: the number 3 and the Boolean
  // true.
  const std::string text =
      R"({"version": 1, "values": {"models": {"kind": "object", "value": {"ollama": "a", "openai": 3}},)"
      R"( "order": {"kind": "array", "value": ["mail", true]}}})";
  writeText(file, text);
  {
    SettingsStore store(file);
    EXPECT_EQ(store.readDictionary("models"), std::nullopt);
    EXPECT_EQ(store.readStringArray("order"), std::nullopt);
    EXPECT_EQ(store.kind("models"), SettingsStore::Kind::object);
    // Makes the store rewrite the whole file. The two values that it could not give out must
    // survive this, or an unrelated setting would erase them.
    store.write("other", true);
  }
  SettingsStore store(file);
  EXPECT_EQ(store.kind("models"), SettingsStore::Kind::object);
  EXPECT_EQ(store.kind("order"), SettingsStore::Kind::array);
  EXPECT_EQ(store.readBoolObject("other"), true);
}

TEST_F(SettingsStoreTest, RemovingAKeyMakesItAbsentOnDiskToo) {
  {
    SettingsStore store(file);
    store.write("globalShortcut", Bytes{1, 2});
    store.write("keep", true);
    store.remove("globalShortcut");
    // Removing an unknown key is harmless and must not throw.
    store.remove("never-there");
  }
  SettingsStore store(file);
  EXPECT_EQ(store.kind("globalShortcut"), std::nullopt);
  EXPECT_EQ(store.readBoolObject("keep"), true);
}

TEST_F(SettingsStoreTest, ReadsTheFileOnlyWhenOpened) {
  SettingsStore store(file);
  store.write("a", true);
  SettingsStore other(file);
  other.write("a", false);
  // This store still answers from what it held in memory and does not see the other one's change.
  EXPECT_EQ(store.readBoolObject("a"), true);
}

TEST_F(SettingsStoreTest, ABatchWritesTheFileOnceAtItsEnd) {
  SettingsStore store(file);
  {
    // While the batch lives, writes change the store but not the file. The closing brace destroys
    // it, and that is when the file appears.
    SettingsStore::Batch batch(store);
    store.write("a", true);
    store.write("b", std::int64_t{2});
    EXPECT_FALSE(fs::exists(file));
  }
  SettingsStore reopened(file);
  EXPECT_EQ(reopened.readBoolObject("a"), true);
  EXPECT_EQ(reopened.readInteger("b"), 2);
}

TEST_F(SettingsStoreTest, StoresANonFiniteRealAsZero) {
  {
    SettingsStore store(file);
    // JSON has no notation for infinity, so the value has to be replaced before it is saved.
    store.write("x", std::numeric_limits<double>::infinity());
  }
  EXPECT_EQ(SettingsStore(file).readReal("x"), 0.0);
}

TEST_F(SettingsStoreTest, SetsAnUnreadableFileAsideInsteadOfOverwritingIt) {
  struct Case {
    const char* name;
    const char* text;
  };
  // The reasons differ, from broken syntax to a single bad value, but the handling is the same:
  // the store starts empty and the old file is kept.
  const Case cases[] = {
      {"not JSON", "{\"version\": 1, "},
      {"newer format", R"({"version": 2, "values": {}})"},
      {"unknown kind", R"({"version": 1, "values": {"a": {"kind": "date", "value": 1}}})"},
      {"value of another kind", R"({"version": 1, "values": {"a": {"kind": "boolean", "value": "yes"}}})"},
      {"bad Base64", R"({"version": 1, "values": {"a": {"kind": "bytes", "value": "***"}}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left behind; otherwise the count of two files below would be
    // wrong.
    fs::remove_all(file.parent_path());
    fs::create_directories(file.parent_path());
    writeText(file, c.text);
    SettingsStore store(file);
    EXPECT_EQ(store.kind("a"), std::nullopt);
    EXPECT_EQ(readText(file), c.text);  // untouched until the first write
    store.write("b", true);
    // The write moved the old file aside under a new name and put a fresh settings file in its
    // place.
    EXPECT_EQ(filesIn(file.parent_path()), 2);
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
      if (entry.path().filename().string().find(".unreadable-") != std::string::npos)
        keptAside = readText(entry.path()) == c.text;
    EXPECT_TRUE(keptAside);
    EXPECT_EQ(SettingsStore(file).readBoolObject("b"), true);
  }
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheValueForTheNextWrite) {
  // Creating the folder fails while a plain file has its name, which forces the write to fail.
  writeText(file.parent_path(), "");  // a file where the folder should be
  SettingsStore store(file);
  EXPECT_THROW(store.write("a", true), FileWriteError);
  // The exception reports the failed save, but the value stays in memory.
  EXPECT_EQ(store.readBoolObject("a"), true);
  fs::remove(file.parent_path());
  // With the obstacle gone, this write saves both keys, so "a" reaches the disk without being
  // written again.
  store.write("b", false);
  SettingsStore reopened(file);
  EXPECT_EQ(reopened.readBoolObject("a"), true);
  EXPECT_EQ(reopened.readBoolObject("b"), false);
}

TEST_F(SettingsStoreTest, LivesInTheConfigFolder) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv() may invalidate the string that getenv() returned; afterwards old is
  // used only to tell whether the variable was set.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
  EXPECT_EQ(SettingsStore::defaultFile(), dir / "xdg" / "Sundrelane" / "settings.json");
  // An unset variable is removed again and not set to an empty string, so that later tests see the
  // environment as it was.
  if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

}  // namespace settings_store_tests
