/*
 * Checks how compiled rule lists are kept on disk and how the packaged filter lists become parts
 * for that store. Each test that touches files works in its own `TempFolder`, which must outlive
 * the store or bundle calls using its path. The store tests compile a list under an identifier and
 * then look it up, list it or remove it. The bundle tests write small list files and compare the
 * identifiers and parts derived from them, where an identifier must change along with the rules.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Rules/EasyListBundle.hpp"
#include "Rules/FilterListConverter.hpp"
#include "Rules/RuleListStore.hpp"

namespace rule_list_store_tests {

using namespace sundrelane::web;
namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    // The process id keeps test processes running at the same time apart, and the test's name
    // separates tests within one. `current_test_info` is null outside a running test, so a
    // `TempFolder` must be created inside a test body.
    path_ = fs::temp_directory_path() / ("orvik-rules-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left a folder of the same name, whose files would
    // otherwise show up in `identifiers`.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // Binary mode writes the bytes as given. The stream is a temporary that closes at the end of the
  // statement, so the file is complete when the function returns.
  std::ofstream(path, std::ios::binary) << text;
}

const RuleRequest adRequest{"https://ads.example.com/a.js", "news.org", "script"};

TEST(RuleListStore, CompilesLooksUpListsAndRemoves) {
  TempFolder folder;
  // The folder does not exist yet; a store over it must read as empty rather than fail.
  const RuleListStore store(folder.path() / "store");
  EXPECT_TRUE(store.identifiers().empty());
  EXPECT_EQ(store.lookUp("ads"), nullptr);
  const std::string json = FilterListConverter::json(FilterListConverter::networkRules("||ads.example.com^\n").rules);
  EXPECT_EQ(store.compile("ads", json)->decide(adRequest), RuleDecision::block);
  store.compile("other", "[]");
  EXPECT_EQ(store.identifiers(), (std::vector<std::string>{"ads", "other"}));
  const auto loaded = store.lookUp("ads");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->decide(adRequest), RuleDecision::block);
  EXPECT_TRUE(store.remove("ads"));
  EXPECT_FALSE(store.remove("ads"));
  EXPECT_EQ(store.lookUp("ads"), nullptr);
  EXPECT_EQ(store.identifiers(), (std::vector<std::string>{"other"}));
}

TEST(RuleListStore, RefusesWhatIsNoRuleListAndKeepsTheOldOne) {
  TempFolder folder;
  const RuleListStore store(folder.path());
  store.compile("ads", "[]");
  // The first text is no JSON. The second is well formed, but its filter `(` is no regular
  // expression, so the refusal has to come from compiling the filters, before the old file is
  // replaced.
  for (const char* bad : {"nonsense", "[{\"trigger\":{\"url-filter\":\"(\"},\"action\":{\"type\":\"block\"}}]"})
    EXPECT_THROW(store.compile("ads", bad), std::invalid_argument) << bad;
  ASSERT_NE(store.lookUp("ads"), nullptr);
  EXPECT_TRUE(store.lookUp("ads")->rules().empty());
}

TEST(RuleListStore, KeepsEveryIdentifierInsideItsFolder) {
  TempFolder folder;
  const fs::path inside = folder.path() / "store";
  const RuleListStore store(inside);
  // Identifiers that would leave the folder, or name no file, if used directly as paths. They must
  // come back from `identifiers` unchanged, so the store cannot simply strip the awkward
  // characters.
  const std::string crafted[] = {"../escaped", "/tmp/absolute", "a/../../b", "..", "", "name\nwith break"};
  for (const std::string& identifier : crafted) {
    store.compile(identifier, "[]");
    EXPECT_NE(store.lookUp(identifier), nullptr) << identifier;
  }
  std::vector<std::string> all(std::begin(crafted), std::end(crafted));
  std::sort(all.begin(), all.end());
  EXPECT_EQ(store.identifiers(), all);
  int outside = 0;
  // Counts whatever does not lie directly in the store's folder, at any depth. The store's own
  // folder is such an entry, hence one and not zero.
  for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
    if (entry.path().parent_path() != inside) ++outside;
  EXPECT_EQ(outside, 1);  // only the store's own folder
}

TEST(RuleListStore, IgnoresDamagedAndForeignFiles) {
  TempFolder folder;
  const RuleListStore store(folder.path());
  store.compile("ads", "[]");
  // Cuts each stored file off in the middle of its JSON, as an interrupted write might.
  for (const auto& entry : fs::directory_iterator(folder.path())) writeFile(entry.path(), "{\"identifier\":");
  writeFile(folder.path() / "notes.txt", "hello");
  EXPECT_EQ(store.lookUp("ads"), nullptr);
  EXPECT_TRUE(store.identifiers().empty());
}

// Both lists contain `||ads.example.com^` and `##.ad`, which shows the different treatment:
// network rules stay separate for each list, hiding rules are merged.
const std::string easyList =
    "[Adblock Plus 2.0]\n! Title: EasyList\n! Version: 202612150000\n||ads.example.com^\n##.ad\nexample.org##.promo\n";
const std::string easyPrivacy =
    "[Adblock Plus 2.0]\n! Version: 99\n||ads.example.com^\n##.ad\n||track.example.net^$third-party\n";

TEST(EasyListBundle, NamesAndConvertsTheThreeParts) {
  TempFolder folder;
  writeFile(folder.path() / "easylist.txt", easyList);
  writeFile(folder.path() / "easyprivacy.txt", easyPrivacy);
  const std::vector<std::string> ids = EasyListBundle::identifiers(folder.path());
  ASSERT_EQ(ids.size(), 3u);
  // Both versions appear in the name, first that of EasyList, then that of EasyPrivacy.
  EXPECT_TRUE(ids[0].starts_with("orvik-easylist-ads-202612150000-99-c1-")) << ids[0];
  EXPECT_TRUE(ids[1].starts_with("orvik-easylist-privacy-"));
  EXPECT_TRUE(ids[2].starts_with("orvik-easylist-hiding-"));
  const auto parts = EasyListBundle::parts(folder.path());
  ASSERT_EQ(parts.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(parts[i].identifier, ids[i]);
  EXPECT_EQ(parts[0].ruleCount, 1);  // a network filter in both lists is in both parts
  EXPECT_EQ(parts[1].ruleCount, 2);
  EXPECT_EQ(parts[2].ruleCount, 2);  // ".ad" once, then the group of example.org
  EXPECT_NE(parts[2].json.find("\".ad\""), std::string::npos);
}

TEST(EasyListBundle, ChangesItsIdentifiersWhenAnyRuleChanges) {
  TempFolder folder;
  writeFile(folder.path() / "easylist.txt", easyList);
  writeFile(folder.path() / "easyprivacy.txt", easyPrivacy);
  const auto before = EasyListBundle::identifiers(folder.path());
  EXPECT_EQ(EasyListBundle::identifiers(folder.path()), before);
  // Only one rule is added and the version stays 99, so the identifiers must depend on the text
  // and not just on the header. The ads part changes its name too, although its own list is
  // untouched.
  writeFile(folder.path() / "easyprivacy.txt", easyPrivacy + "||new.example^\n");  // same header
  const auto changedRules = EasyListBundle::identifiers(folder.path());
  writeFile(folder.path() / "easyprivacy.txt", "! Version: 100\n||ads.example.com^\n");
  const auto changedHeader = EasyListBundle::identifiers(folder.path());
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(changedRules[i], before[i]);
    EXPECT_NE(changedHeader[i], changedRules[i]);
  }
}

TEST(EasyListBundle, FindsItsFilesAndFallsBack) {
  TempFolder folder;
  writeFile(folder.path() / "easylist.txt", easyList);
  EXPECT_TRUE(EasyListBundle::identifiers(folder.path()).empty());
  EXPECT_TRUE(EasyListBundle::parts(folder.path()).empty());
  // C3 opens a two-byte sequence that 28 cannot complete, so this is not UTF-8; one unreadable
  // list leaves the bundle without parts, while the other can still be read by itself.
  writeFile(folder.path() / "easyprivacy.txt", "bad \xC3\x28 utf-8\n");
  EXPECT_TRUE(EasyListBundle::identifiers(folder.path()).empty());
  EXPECT_EQ(EasyListBundle::easyList(folder.path()), easyList);
  // A file under `Resources` is preferred to one of the same name directly in the folder.
  writeFile(folder.path() / "Resources" / "easylist.txt", "resources\n");
  EXPECT_EQ(EasyListBundle::easyList(folder.path()), "resources\n");
  EXPECT_EQ(EasyListBundle::notice(folder.path()),
            "EasyList and EasyPrivacy by The EasyList authors (https://easylist.to/), CC BY-SA 3.0.");
  writeFile(folder.path() / "EASYLIST-NOTICE.txt", "Notice\n");
  EXPECT_EQ(EasyListBundle::notice(folder.path()), "Notice\n");
}

TEST(EasyListBundle, ConvertsThePackagedListsOncePerProcess) {
  const auto first = EasyListBundle::sharedParts();
  const auto second = EasyListBundle::sharedParts();
  // Equal addresses mean that both futures share one result, so the second call did not convert
  // the lists again.
  EXPECT_EQ(&first.get(), &second.get());
  std::vector<std::string> ids;
  for (const auto& part : first.get()) ids.push_back(part.identifier);
  EXPECT_EQ(ids, EasyListBundle::identifiers());
}

}  // namespace rule_list_store_tests
