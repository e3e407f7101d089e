/*
 * Exercises the kept versions of a page. Replacing or deleting a page keeps the text its file
 * held, the first time as a full .md copy and after that normally as a .diff delta against the
 * version before, so reading a version replays a chain that starts at a copy. Most tests drive a
 * ClockedSection, whose clock fields decide the stamps that name and order versions. Many also
 * record in a map, by stamp, what the page file held just before each write, and compare that with
 * the rebuilt text. The last test kills a process during compaction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Library/HistoryDiff.hpp"
#include "Library/KBError.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/PageHistory.hpp"
#include "Platform/Crypto.hpp"
#include "Platform/Files.hpp"
#include "core/Library/HistoryTestSupport.hpp"
#include "support/ErrorOf.hpp"
#include "support/KillLoop.hpp"

namespace page_history_tests {

using namespace sundrelane;
using namespace orvik::test::library;

namespace {

PageID id(std::string_view path) { return PageID::fromPath(path); }

std::vector<std::string> stampsOf(const std::vector<PageVersion>& versions) {
  std::vector<std::string> stamps;
  for (const PageVersion& version : versions) stamps.push_back(version.id);
  return stamps;
}

std::optional<KBError> kbError(const std::function<void()>& work) { return orvik::test::errorOf<KBError>(work); }

// Writes `bodies` to `page` one after another; returns the version each write kept (nothing for the
// first when the page was new) and records the text each version holds in `texts`.
std::vector<PageVersion> writeAll(ClockedSection& s, const PageID& page, const std::vector<std::string>& bodies,
                                  std::map<std::string, std::string>* texts = nullptr) {
  std::vector<PageVersion> kept;
  for (const std::string& body : bodies) {
    // Read before the write: a version holds the text that was replaced, which is gone from the
    // page file afterwards. A page that does not exist yet counts as empty here, and its first
    // write keeps no version.
    const std::string before = fs::exists(s.pageFile(page)) ? readText(s.pageFile(page)) : std::string();
    if (const std::optional<PageVersion> version = s.kb.write(ClockedSection::page(body), page)) {
      // n bodies on a new page therefore give n - 1 versions, kept[i] holding the text written
      // from bodies[i].
      kept.push_back(*version);
      if (texts != nullptr) (*texts)[version->id] = before;
    }
  }
  return kept;
}

TEST(PageHistory, FirstOverwriteKeepsACopyAndLaterOnesKeepDeltas) {
  ClockedSection s;
  const PageID page = id("projects/alpha");
  std::map<std::string, std::string> texts;
  const std::vector<PageVersion> kept = writeAll(s, page, {"one\ntwo\n", "one\n2\n", "one\n2\nthree\n"}, &texts);
  ASSERT_EQ(kept.size(), 2u);  // the first write made the page

  EXPECT_EQ(namesIn(s.historyRoot()), std::set<std::string>{"projects__alpha"});
  EXPECT_EQ(namesIn(s.historyFolder(page)), (std::set<std::string>{kept[0].id + ".md", kept[1].id + ".diff"}));
  // A delta names the version it builds on; here that is the full copy, the version just before
  // it.
  const HistoryDiff delta = HistoryDiff::decoded(readText(s.historyFolder(page) / (kept[1].id + ".diff")));
  EXPECT_EQ(delta.base, kept[0].id);

  EXPECT_EQ(s.kb.readVersion(kept[0], page).body, "one\ntwo\n");
  EXPECT_EQ(s.kb.readVersion(kept[1], page).body, "one\n2\n");
  // readVersion gives a parsed page, storedText the raw text; the raw comparison also covers what
  // surrounds the body in the file.
  for (const PageVersion& version : kept) EXPECT_EQ(s.storedText(page, version.id), texts[version.id]);
  EXPECT_EQ(s.kb.history(page), (std::vector<PageVersion>{kept[1], kept[0]}));
  EXPECT_EQ(kept[0].date, parseHistoryStamp(kept[0].id));
}

TEST(PageHistory, APageWithALongLocationKeepsItsHistoryInAFolderNameThatFits) {
  ClockedSection s;
  // Four components of 64 and three "__" make 4 * 64 + 3 * 2 = 262 bytes, past the 255 bytes that
  // common file systems allow for one name.
  const std::string component(64, 'a');
  const std::string farther = component + "/" + component + "/" + component + "/";
  const PageID page = id(farther + component);
  // Differs from the first page in its last character alone, so a name that was merely cut off
  // would put both histories in one folder.
  const PageID sibling = id(farther + std::string(63, 'a') + "b");
  for (const PageID& each : {page, sibling}) {
    writeAll(s, each, {"one\n", "two\n"});
    // The delete keeps a version too: one from the second write and one from the delete make the 2
    // expected below.
    EXPECT_NO_THROW(s.kb.deletePage(each));
    EXPECT_EQ(s.kb.history(each).size(), 2u);
  }
  const std::set<std::string> names = namesIn(s.historyRoot());
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& name : names) EXPECT_LE(name.size(), 255u) << name;
  EXPECT_EQ(names.count(PageHistory::folderName(page)), 1u);

  // A short form is the name's start, one "_" and the digest of the whole joined name.
  const std::string joined = component + "__" + component + "__" + component + "__" + component;
  const std::string shortName = PageHistory::folderName(page);
  EXPECT_TRUE(shortName.ends_with("_" + Crypto::sha256Hex(joined))) << shortName;
  // 65 is the "_" plus the 64 hex digits of a SHA-256 digest, which leaves at most 255 - 65 = 190
  // bytes for the start of the name.
  EXPECT_TRUE(joined.starts_with(shortName.substr(0, shortName.size() - 65))) << shortName;
}

TEST(PageHistory, FolderNamesThatFitStayJoinedAsBefore) {
  const std::string at63(63, 'x');
  const struct {
    std::string path;
    std::string folder;
  } cases[] = {
      {"plan", "plan"},
      {"projects/alpha", "projects__alpha"},
      // 63 + 2 + 63 + 2 + 63 + 2 + 60 = 255 bytes: the longest plain name
      {at63 + "/" + at63 + "/" + at63 + "/" + std::string(60, 'y'),
       at63 + "__" + at63 + "__" + at63 + "__" + std::string(60, 'y')},
  };
  for (const auto& c : cases) EXPECT_EQ(PageHistory::folderName(id(c.path)), c.folder) << c.path;
  // One byte more is shortened, and a cut inside a "__" leaves no "_" before the digest's own.
  const std::string over = at63 + "/" + at63 + "/" + at63 + "/" + std::string(61, 'y');
  EXPECT_NE(PageHistory::folderName(id(over)).find("x_"), std::string::npos);
  const std::string at80(80, 'c');
  // The third "__" follows 80 + 2 + 80 + 2 + third bytes: with 24 it fills bytes 189 and 190,
  // right before a cut at 190, and with 25 the cut falls between its two characters.
  for (std::size_t third = 23; third <= 27; ++third) {  // puts the third "__" around the cut
    const std::string name =
        PageHistory::folderName(id(at80 + "/" + at80 + "/" + std::string(third, 'd') + "/" + at80));
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.find("__" + name.substr(name.size() - 64)), std::string::npos) << third;
  }
}

TEST(PageHistory, StampsWithinOneMillisecondCountUpAsNumbers) {
  ClockedSection s;
  // A clock that stands still forces a counter onto each stamp after the first.
  s.step = std::chrono::milliseconds{0};
  const PageID page = id("notes");
  std::map<std::string, std::string> texts;
  std::vector<std::string> bodies;
  // 13 writes keep 12 versions, enough for the counter to reach two digits, where order by text
  // and order by number part.
  for (int i = 0; i <= 12; ++i) bodies.push_back("line " + std::to_string(i) + "\n");
  const std::vector<PageVersion> kept = writeAll(s, page, bodies, &texts);
  ASSERT_EQ(kept.size(), 12u);

  const std::string stamp = formatHistoryStamp(testStart());
  std::vector<std::string> expected = {stamp};
  for (int i = 1; i < 12; ++i) expected.push_back(stamp + "-" + std::to_string(i));
  EXPECT_EQ(stampsOf(kept), expected);

  // Newest first, "-11" and "-10" after "-9": the counter is a number, so the chain stays in order.
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(stampsOf(s.kb.history(page)), expected);
  for (const PageVersion& version : s.kb.history(page)) {
    EXPECT_EQ(version.date, testStart()) << version.id;
    EXPECT_EQ(s.storedText(page, version.id), texts[version.id]) << version.id;
  }
}

TEST(PageHistory, StampsNeverGoBackWhenTheClockDoes) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> clock;  // milliseconds from the start, one per snapshot
    std::vector<std::string> stamps;  // "<milliseconds>" or "<milliseconds>-<counter>"
  };
  // Trace of the last row: 2 is new; the second 2 becomes 2-1; the clock at 1 lies behind the
  // newest stamp, so that stamp is counted on to 2-2; the next 2 gives 2-3; at 3 the clock has
  // passed the newest stamp and the plain time is used again.
  const std::vector<Case> cases = {
      {"set back an hour, then forward", {0, -3'600'000, -3'600'000, 1}, {"0", "0-1", "0-2", "1"}},
      {"a millisecond back", {5, 4, 6}, {"5", "5-1", "6"}},
      {"standing still, then back further", {7, 7, 3, 8}, {"7", "7-1", "7-2", "8"}},
      {"back below a counted stamp", {2, 2, 1, 2, 3}, {"2", "2-1", "2-2", "2-3", "3"}},
  };
  for (const Case& c : cases) {
    ClockedSection s;
    const PageID page = id("plan");
    // Makes the page, so that each write in the loop replaces something and returns a version; the
    // loop dereferences that result unchecked.
    s.kb.write(ClockedSection::page("start\n"), page);
    std::map<std::string, std::string> texts;
    std::vector<PageVersion> kept;
    for (std::size_t i = 0; i < c.clock.size(); ++i) {
      s.now = plusMilliseconds(testStart(), c.clock[i]);
      s.step = std::chrono::milliseconds{0};
      const std::string before = readText(s.pageFile(page));
      kept.push_back(*s.kb.write(ClockedSection::page("step " + std::to_string(i) + "\n"), page));
      texts[kept.back().id] = before;
    }
    std::vector<std::string> expected;
    for (const std::string& stamp : c.stamps) {
      // "7-2" splits into 7 milliseconds and the suffix "-2"; without a dash substr takes the
      // whole string and no suffix is added.
      const std::size_t dash = stamp.find('-');
      expected.push_back(formatHistoryStamp(plusMilliseconds(testStart(), std::stoll(stamp.substr(0, dash)))) +
                         (dash == std::string::npos ? "" : stamp.substr(dash)));
    }
    EXPECT_EQ(stampsOf(kept), expected) << c.name;
    // One copy, then an unbroken chain of deltas that rebuilds every version.
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_TRUE(fs::exists(s.historyFolder(page) / (kept[i].id + (i == 0 ? ".md" : ".diff")))) << c.name << i;
      EXPECT_EQ(s.storedText(page, kept[i].id), texts[kept[i].id]) << c.name << i;
    }
  }
}

TEST(PageHistory, OrdersStampsByTimeThenByCounter) {
  struct Case {
    std::string a, b;
    bool before;
  };
  // Comparing as text would put "-10" before "-9", since '1' sorts before '9'. Time comes first
  // whatever the counter, so "-99" still precedes the next millisecond. The equal pair gives
  // false, as a strict order for sorting must.
  const std::vector<Case> cases = {
      {"20260314T092653123", "20260314T092653124", true},
      {"20260314T092653123", "20260314T092653123-1", true},
      {"20260314T092653123-9", "20260314T092653123-10", true},
      {"20260314T092653123-10", "20260314T092653123-9", false},
      {"20260314T092653123-99", "20260314T092653124", true},
      {"20260314T092653123-2", "20260314T092653123-2", false},
      {"20250101T000000000", "20260101T000000000", true},
  };
  for (const Case& c : cases) EXPECT_EQ(PageHistory::sortsBefore(c.a, c.b), c.before) << c.a << " < " << c.b;
}

TEST(PageHistory, CountsOnlyStampNamedCopiesAndDeltasAsVersions) {
  ClockedSection s;
  const PageID page = id("plan");
  const fs::path folder = s.historyFolder(page);
  // Listing goes by file name alone: the delta "{}" holds no base or digest, yet it is listed. The
  // extension has to match in case, and the stamps accepted here consist of digits, dashes and a
  // capital T, up to 30 characters.
  const std::map<std::string, std::string> files = {
      {"20260101T000000000.md", "copy"},
      {"20260101T000000001.diff", "{}"},
      {"20260101T000000002.txt", "other extension"},
      {"20260101T000000003.MD", "upper-case extension"},
      {"20260101t000000004.md", "lower-case t"},
      {"2026-01-01.md", "dashes and digits only: a stamp by the name rule"},
      {"1234567890123456789012345678901.md", "31 characters"},
      {"123456789012345678901234567890.md", "30 characters"},
      {".md", "no stamp"},
      {"a.b.md", "dot in the stamp"},
  };
  for (const auto& [name, content] : files) writeText(folder / name, content);
  EXPECT_EQ(stampsOf(s.kb.history(page)),
            (std::vector<std::string>{"20260101T000000001", "20260101T000000000", "2026-01-01",
                                      "123456789012345678901234567890"}));
  // Dates come from the first 18 characters, or the earliest date when those hold no time.
  for (const PageVersion& version : s.kb.history(page))
    EXPECT_EQ(version.date, parseHistoryStamp(std::string_view(version.id).substr(0, 18)).value_or(Date::min()))
        << version.id;
}

TEST(PageHistory, LimitIsAtLeastOne) {
  struct Case {
    std::optional<int> given, kept;
  };
  // No value means no limit. Zero and below become 1, so the newest version survives pruning
  // whatever limit is set.
  for (const Case& c : std::vector<Case>{{std::nullopt, std::nullopt}, {0, 1}, {-3, 1}, {1, 1}, {7, 7}}) {
    ClockedSection s;
    s.kb.setHistoryLimit(c.given);
    EXPECT_EQ(s.kb.historyLimit(), c.kept);
  }
}

TEST(PageHistory, LimitOneLeavesOneFullCopy) {
  ClockedSection s;
  s.kb.setHistoryLimit(0);
  const PageID page = id("plan");
  std::map<std::string, std::string> texts;
  const std::vector<PageVersion> kept = writeAll(s, page, {"a\n", "b\n", "c\n", "d\n"}, &texts);
  ASSERT_EQ(kept.size(), 3u);
  // Each new version pushes out the one it would build on, so it has to stand alone as a full
  // copy.
  EXPECT_EQ(namesIn(s.historyFolder(page)), std::set<std::string>{kept.back().id + ".md"});
  EXPECT_EQ(s.storedText(page, kept.back().id), texts[kept.back().id]);
}

TEST(PageHistory, PruningMakesTheOldestKeptVersionAFullCopy) {
  ClockedSection s;
  const PageID page = id("plan");
  std::map<std::string, std::string> texts;
  const std::vector<PageVersion> kept = writeAll(s, page, {"a\n", "a\nb\n", "a\nb\nc\n", "a\nc\n", "c\n"}, &texts);
  ASSERT_EQ(kept.size(), 4u);  // copy, delta, delta, delta
  // The limit is set after the writes, so the pruning is the work of the compaction that follows.
  // kept[1] was a delta on kept[0] and has to be rebuilt as a copy before kept[0] goes, or the
  // three versions left would have no starting text.
  s.kb.setHistoryLimit(3);
  EXPECT_EQ(s.kb.compactAllHistory(), 1);
  EXPECT_EQ(namesIn(s.historyFolder(page)),
            (std::set<std::string>{kept[1].id + ".md", kept[2].id + ".diff", kept[3].id + ".diff"}));
  for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(s.storedText(page, kept[i].id), texts[kept[i].id]);
  EXPECT_EQ(kbError([&] { s.kb.readVersion(kept[0], page); }), KBError::versionNotFound(kept[0].id));
}

TEST(PageHistory, PruningPastADamagedDeltaNeverStopsASave) {
  ClockedSection s;
  const PageID page = id("plan");
  std::map<std::string, std::string> texts;
  const std::vector<PageVersion> kept = writeAll(s, page, {"a\n", "b\n", "c\n", "d\n"}, &texts);
  ASSERT_EQ(kept.size(), 3u);  // copy, delta, delta
  // Five bytes are no complete JSON, so kept[1] is lost, and with it kept[2], which builds on it.
  fs::resize_file(s.historyFolder(page) / (kept[1].id + ".diff"), 5);
  s.kb.setHistoryLimit(2);

  // The newest delta cannot be rebuilt, so the new version is a copy; the oldest kept version is that
  // unreadable delta, which cannot become a copy: the older versions go and the save goes through.
  const std::string before = readText(s.pageFile(page));
  const std::optional<PageVersion> next = s.kb.write(ClockedSection::page("e\n"), page);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(s.kb.read(page).body, "e\n");
  // Four versions under a limit of 2 leave the newest two. Only the new one reads; the old delta
  // is still there but gives nothing.
  EXPECT_EQ(namesIn(s.historyFolder(page)), (std::set<std::string>{kept[2].id + ".diff", next->id + ".md"}));
  EXPECT_EQ(s.storedText(page, next->id), before);
  EXPECT_EQ(s.storedText(page, kept[2].id), std::nullopt);
}

TEST(PageHistory, ReadVersionRefusesIdsThatAreNoStamps) {
  ClockedSection s;
  const PageID page = id("plan");
  writeAll(s, page, {"a\n", "b\n"});
  // A file that a path-like id would reach if it were ever used as a path.
  writeText(s.historyRoot() / "secret.md", "---\ntitle: Secret\n---\n\nnot a version\n");
  // Path-like and malformed ids are refused with the same error as a well-formed stamp that is not
  // stored, and the error carries the id as it was given.
  const std::vector<std::string> ids = {
      "", "../secret", "..", "plan/../x", "20260314T092653123.md", "20260314t092653123", "2026 0314",
      std::string(31, '1'), "20990101T000000000",  // a stamp, but not stored
  };
  for (const std::string& version : ids)
    EXPECT_EQ(kbError([&] { s.kb.readVersion({version, Date{}}, page); }), KBError::versionNotFound(version))
        << version;
}

// A chain of one copy and three deltas, with the file of one version damaged; which versions still read.
TEST(PageHistory, DamagedVersionsAreUnreadableNeverWrong) {
  using Damage = std::function<void(const fs::path& file)>;  // the file of the damaged version
  const auto overwrite = [](std::string text) -> Damage {
    return [text](const fs::path& file) {
      fs::remove(file);
      writeText(file, text);
    };
  };
  const auto truncate = [](std::uintmax_t size) -> Damage {
    // At least half of the file is cut off: UINTMAX_MAX asks for just that, while a small size
    // such as 10 cuts further when the file is longer than 20 bytes.
    return [size](const fs::path& file) { fs::resize_file(file, std::min(size, fs::file_size(file) / 2)); };
  };
  const auto editDelta = [](std::function<void(nlohmann::json&)> edit) -> Damage {
    return [edit](const fs::path& file) {
      nlohmann::json json = nlohmann::json::parse(readText(file));
      edit(json);
      fs::remove(file);
      writeText(file, json.dump());
    };
  };
  const Damage remove = [](const fs::path& file) { fs::remove(file); };
  const Damage linkToACopy = [](const fs::path& file) {
    // The link's target holds the very same bytes, so the version can become unreadable only
    // because links are not followed.
    const fs::path copy = file.parent_path().parent_path() / "copy.diff";
    fs::copy_file(file, copy);
    fs::remove(file);
    fs::create_symlink(copy, file);
  };
  struct Case {
    const char* name;
    std::size_t version;  // 0 is the copy, 1 to 3 the deltas
    Damage damage;
    std::vector<bool> readable;
  };
  // A version is lost when its own file or one earlier in its chain is damaged: harm to delta 2
  // takes version 3 along, while 0 and 1 do not depend on it.
  const std::vector<bool> fromTheSecondDelta = {true, true, false, false};
  // The sha256 field ties a delta to the text it must rebuild to, so a changed inserted line or a
  // foreign digest is caught although the JSON parses. A base that names another version, an
  // unknown format number and a missing field are refused too. Without the copy the whole chain
  // has no start.
  const std::vector<Case> cases = {
      {"nothing damaged", 2, [](const fs::path&) {}, {true, true, true, true}},
      {"truncated delta", 2, truncate(UINTMAX_MAX), fromTheSecondDelta},
      {"delta that is no JSON", 2, overwrite("garbage"), fromTheSecondDelta},
      {"digest of another text", 2, editDelta([](nlohmann::json& j) { j["sha256"] = HistoryDiff::hash("other"); }),
       fromTheSecondDelta},
      {"digest in upper case", 2,
       editDelta([](nlohmann::json& j) {
         std::string digest = j["sha256"];
         std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return std::toupper(c); });
         j["sha256"] = digest;
       }),
       fromTheSecondDelta},
      {"inserted line changed, digest kept", 2,
       editDelta([](nlohmann::json& j) {
         for (auto& op : j["ops"])
           if (op.contains("i")) op["i"][0] = "tampered";
       }),
       fromTheSecondDelta},
      {"base naming another version", 2, editDelta([](nlohmann::json& j) { j["base"] = "20200101T000000000"; }),
       fromTheSecondDelta},
      {"later format", 2, editDelta([](nlohmann::json& j) { j["format"] = 2; }), fromTheSecondDelta},
      {"digest missing", 2, editDelta([](nlohmann::json& j) { j.erase("sha256"); }), fromTheSecondDelta},
      {"delta replaced by a link to a sound copy of it", 2, linkToACopy, fromTheSecondDelta},
      {"middle delta missing", 2, remove, fromTheSecondDelta},
      {"full copy missing", 0, remove, {false, false, false, false}},
      {"full copy not UTF-8", 0, overwrite("\xff\xfe"), {false, false, false, false}},
      {"newest delta truncated", 3, truncate(10), {true, true, true, false}},
  };
  for (const Case& c : cases) {
    ClockedSection s;
    const PageID page = id("plan");
    std::map<std::string, std::string> texts;
    const std::vector<PageVersion> kept =
        writeAll(s, page, {"a\nb\nc\n", "a\nB\nc\n", "a\nB\nc\nd\n", "B\nc\nd\n", "B\nd\n"}, &texts);
    ASSERT_EQ(kept.size(), 4u);
    c.damage(s.historyFolder(page) / (kept[c.version].id + (c.version == 0 ? ".md" : ".diff")));
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const std::optional<std::string> text = s.storedText(page, kept[i].id);
      if (c.readable[i]) {
        EXPECT_EQ(text, texts[kept[i].id]) << c.name << " version " << i;
        EXPECT_EQ(s.kb.readVersion(kept[i], page), Page::parse(texts[kept[i].id], "plan")) << c.name << i;
      } else {
        EXPECT_EQ(text, std::nullopt) << c.name << " version " << i;
        EXPECT_EQ(kbError([&] { s.kb.readVersion(kept[i], page); }), KBError::versionNotFound(kept[i].id))
            << c.name << " version " << i;
      }
    }
    // Whatever the damage, the next version is stored readably: as a delta when the newest version
    // still rebuilds, as a full copy otherwise.
    const std::string before = readText(s.pageFile(page));
    const PageVersion next = *s.kb.write(ClockedSection::page("after\n"), page);
    EXPECT_EQ(s.storedText(page, next.id), before) << c.name;
    // A delta is worth storing only on a version that can be rebuilt; on top of a broken one it
    // would be lost from the start.
    EXPECT_TRUE(fs::exists(s.historyFolder(page) / (next.id + (c.readable.back() ? ".diff" : ".md")))) << c.name;
  }
}

TEST(PageHistory, CompactionConvertsLaterCopiesOnlyWhereProven) {
  ClockedSection s;
  const PageID page = id("plan");
  const fs::path folder = s.historyFolder(page);
  // Version 1 starts the chain and stays a copy, 2 becomes a delta on it. 3 is not UTF-8, and 4
  // has no readable text before it, so it stays as the start of a new chain for 5 and 6. The empty
  // text of 6 is a valid version of its own.
  const std::vector<std::pair<std::string, std::string>> copies = {
      {"20260101T000000001", "a\nb\n"},  {"20260101T000000002", "a\nB\n"},
      {"20260101T000000003", "\xff\n"},  // cannot be read as text: left alone
      {"20260101T000000004", "x\n"},     // its predecessor is unreadable: left alone
      {"20260101T000000005", "x\ny\n"},  {"20260101T000000006", ""},
  };
  for (const auto& [stamp, text] : copies) writeText(folder / (stamp + ".md"), text);
  s.kb.compactHistory(page);
  EXPECT_EQ(namesIn(folder), (std::set<std::string>{"20260101T000000001.md", "20260101T000000002.diff",
                                                     "20260101T000000003.md", "20260101T000000004.md",
                                                     "20260101T000000005.diff", "20260101T000000006.diff"}));
  for (const auto& [stamp, text] : copies) {
    if (stamp.ends_with('3'))
      EXPECT_EQ(s.storedText(page, stamp), std::nullopt);
    else
      EXPECT_EQ(s.storedText(page, stamp), text) << stamp;
  }
  const std::uint64_t size = s.kb.historySize(page);
  s.kb.compactHistory(page);  // nothing left to convert
  EXPECT_EQ(s.kb.historySize(page), size);
}

TEST(PageHistory, ChainsRebuildAcrossCompactionAndPruning) {
  ClockedSection s;
  const PageID page = id("a/b/c/d");
  std::map<std::string, std::string> texts;
  std::vector<std::string> bodies;
  // The middle line grows by one "+" per version, so no two texts are equal and a mixed-up chain
  // shows.
  for (int i = 0; i < 12; ++i) bodies.push_back("title\n" + std::string(static_cast<std::size_t>(i), '+') + "\nend\n");
  std::vector<PageVersion> kept = writeAll(s, page, bodies, &texts);
  ASSERT_EQ(kept.size(), 11u);

  // Histories written by older programs hold copies among the deltas: rewrite every third one so.
  for (std::size_t i = 3; i < kept.size(); i += 3) {
    const fs::path delta = s.historyFolder(page) / (kept[i].id + ".diff");
    fs::remove(delta);
    writeText(s.historyFolder(page) / (kept[i].id + ".md"), texts[kept[i].id]);
  }
  EXPECT_EQ(s.kb.compactAllHistory(), 1);
  for (const PageVersion& version : kept) {
    EXPECT_EQ(s.storedText(page, version.id), texts[version.id]) << version.id;
    EXPECT_TRUE(fs::exists(s.historyFolder(page) / (version.id + (version == kept[0] ? ".md" : ".diff"))));
  }

  // The next write makes a twelfth version and prunes to 4, which cuts the chain in the middle:
  // the oldest one left has to turn from a delta into a copy.
  s.kb.setHistoryLimit(4);
  const std::string before = readText(s.pageFile(page));
  kept.push_back(*s.kb.write(ClockedSection::page("last\n"), page));
  texts[kept.back().id] = before;
  const std::vector<PageVersion> history = s.kb.history(page);
  ASSERT_EQ(history.size(), 4u);
  EXPECT_EQ(history, std::vector<PageVersion>(kept.rbegin(), kept.rbegin() + 4));
  EXPECT_TRUE(fs::exists(s.historyFolder(page) / (history.back().id + ".md")));
  for (const PageVersion& version : history) EXPECT_EQ(s.storedText(page, version.id), texts[version.id]);
}

TEST(PageHistory, CompactAllHistoryVisitsEveryPage) {
  ClockedSection s;
  for (const char* path : {"a", "b", "c/d", "c/e", "f/g/h"}) s.kb.write(ClockedSection::page("x"), id(path));
  s.kb.write(ClockedSection::page("y"), id("a"));
  // Counts pages visited, not histories changed: four of the five have no history at all.
  EXPECT_EQ(s.kb.compactAllHistory(), 5);
  EXPECT_EQ(s.kb.history(id("a")).size(), 1u);
}

TEST(PageHistory, APageWithoutHistoryHasNoVersionsAndNoSize) {
  ClockedSection s;
  const PageID page = id("plan");
  EXPECT_TRUE(s.kb.history(page).empty());
  EXPECT_EQ(s.kb.historySize(page), 0u);
  // Asking about a page without history, or compacting it, must not create its folder as a side
  // effect.
  EXPECT_NO_THROW(s.kb.compactHistory(page));
  EXPECT_FALSE(fs::exists(s.historyFolder(page)));

  const std::vector<PageVersion> kept = writeAll(s, page, {"a\n", "b\n", "c\n"});
  std::uint64_t total = 0;
  for (const auto& entry : fs::directory_iterator(s.historyFolder(page))) total += entry.file_size();
  EXPECT_EQ(s.kb.historySize(page), total);
  EXPECT_GT(total, 0u);
}

TEST(PageHistory, RefusesLocationsThatBreakTheRules) {
  ClockedSection s;
  // The real page "a/b" has history in the folder "a__b"; the decoded location "a__b" must not reach it.
  writeAll(s, id("a/b"), {"one\n", "two\n"});
  // A version that does exist, so that a refusal below can come only from the location.
  const PageVersion stored = s.kb.history(id("a/b")).front();
  writeText(s.root() / "Notes.md", "not a page name\n");
  // Built from components directly instead of through fromPath. The decoded "a__b" would share a
  // folder with the real "a/b", and the single component "a/b" even gives the same path text;
  // "Notes" names a file that does exist, so a write or delete let through would show.
  const std::vector<PageID> locations = {
      PageID{{"..", "x"}}, PageID{{"Notes"}}, PageID{{"a__b"}}, PageID{{"a/b"}}, PageID{{}},
      PageID{{"a", "b", "c", "d", "e"}}, PageID{{"a", ""}},
  };
  for (const PageID& location : locations) {
    const KBError refused = KBError::invalidPageID(location.path());
    // Listing and sizing answer with nothing for such a location, while reading a version or
    // changing the page throws.
    EXPECT_TRUE(s.kb.history(location).empty()) << location;
    EXPECT_EQ(s.kb.historySize(location), 0u) << location;
    EXPECT_EQ(kbError([&] { s.kb.readVersion(stored, location); }), refused) << location;
    EXPECT_EQ(kbError([&] { s.kb.compactHistory(location); }), refused) << location;
    EXPECT_EQ(kbError([&] { s.kb.write(ClockedSection::page("x"), location); }), refused) << location;
    EXPECT_EQ(kbError([&] { s.kb.deletePage(location); }), refused) << location;
  }
  EXPECT_EQ(readText(s.root() / "Notes.md"), "not a page name\n");
  EXPECT_EQ(namesIn(s.historyRoot()), std::set<std::string>{"a__b"});
}

TEST(PageHistory, NeverFollowsALinkedHistoryFolder) {
  struct Case {
    const char* name;
    std::function<void(ClockedSection&, const fs::path& outside)> plant;
  };
  const std::vector<Case> cases = {
      {"page folder is a link",
       [](ClockedSection& s, const fs::path& outside) {
         fs::remove_all(s.historyFolder(id("notes/x")));
         fs::create_directory_symlink(outside, s.historyFolder(id("notes/x")));
       }},
      {"history root is a link",
       [](ClockedSection& s, const fs::path& outside) {
         fs::create_directories(outside / "notes__x");
         // With the root replaced, a page's folder is looked up inside the target, so the planted
         // version is put where following the link would find it.
         fs::copy(outside / "20200101T000000000.md", outside / "notes__x");
         fs::remove_all(s.historyRoot());
         fs::create_directory_symlink(outside, s.historyRoot());
       }},
  };
  for (const Case& c : cases) {
    ClockedSection s;
    orvik::test::TempDir outside;
    // Named like a stamp, so it would be listed and read as a version if the link were followed.
    writeText(outside / "20200101T000000000.md", "---\ntitle: Planted\n---\n\nplanted\n");
    const PageID page = id("notes/x");
    writeAll(s, page, {"one\n", "two\n"});
    c.plant(s, outside.path());
    // Taken after planting, which itself adds files outside in the second case.
    const auto outsideBefore = treeOf(outside.path());
    const std::string pageBefore = readText(s.pageFile(page));

    EXPECT_TRUE(s.kb.history(page).empty()) << c.name;
    EXPECT_EQ(s.kb.historySize(page), 0u) << c.name;
    EXPECT_EQ(kbError([&] { s.kb.readVersion({"20200101T000000000", Date{}}, page); }),
              KBError::versionNotFound("20200101T000000000"))
        << c.name;
    const KBError refused = KBError::invalidPageID("notes/x");
    EXPECT_EQ(kbError([&] { s.kb.compactHistory(page); }), refused) << c.name;
    // A write that cannot keep the old text is refused as a whole, so the page file checked below
    // stays as it was.
    EXPECT_EQ(kbError([&] { s.kb.write(ClockedSection::page("three\n"), page); }), refused) << c.name;
    EXPECT_EQ(kbError([&] { s.kb.deletePage(page); }), refused) << c.name;
    // The sweep over all pages still counts this one and does not throw, unlike compactHistory for
    // the page itself.
    EXPECT_EQ(s.kb.compactAllHistory(), 1) << c.name;
    EXPECT_EQ(readText(s.pageFile(page)), pageBefore) << c.name;
    EXPECT_EQ(treeOf(outside.path()), outsideBefore) << c.name;
  }
}

// Random edits, deletes, limits, compactions, clocks set back and older-format copies, from a fixed seed:
// every version the history lists rebuilds to exactly the text the page file held when it was kept.
TEST(PageHistory, RebuildingEveryStoredVersionGivesBackTheTextThatWasWritten) {
  ClockedSection s;
  // A fixed seed repeats the same rounds with one standard library; the distribution's algorithm
  // is up to the library, so round numbers may differ between platforms.
  std::mt19937 random(20260314);
  const auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
  const std::vector<std::string> words = {"", "alpha", "beta", "gamma", "Grüße", "  indented", "- item", "# Heading",
                                          "alpha", "\t", "x"};
  const std::vector<PageID> pages = {id("plan"), id("projects/alpha"), id("a/b/c/deep")};
  std::map<PageID, std::vector<std::string>> lines;      // the body of each page as lines
  std::map<PageID, std::map<std::string, std::string>> texts;  // stamp -> text kept

  const auto body = [&](const PageID& page) {
    std::string text;
    for (std::size_t i = 0; i < lines[page].size(); ++i) text += (i ? "\n" : "") + lines[page][i];
    return text;
  };
  const auto edit = [&](std::vector<std::string>& body) {
    const std::size_t count = 1 + pick(4);
    for (std::size_t n = 0; n < count; ++n) {
      switch (pick(6)) {
        case 0:
        case 1:
          body.insert(body.begin() + static_cast<std::ptrdiff_t>(pick(body.size() + 1)), words[pick(words.size())]);
          break;
        case 2:
          if (!body.empty()) body.erase(body.begin() + static_cast<std::ptrdiff_t>(pick(body.size())));
          break;
        case 3:
          if (!body.empty()) body[pick(body.size())] = words[pick(words.size())];
          break;
        case 4:
          // One edit step in 60 empties the page (1/6 times 1/10), so bodies have time to grow in
          // between.
          if (pick(10) == 0) body.clear();
          break;
        default:
          body.push_back("");  // a final line feed, or a blank line
      }
    }
  };

  for (int round = 0; round < 400; ++round) {
    if (round == 300) s.kb.setHistoryLimit(std::nullopt);
    // A step of 0, 1 or 2 milliseconds; 0 leads to equal times and so to counters.
    s.step = std::chrono::milliseconds{static_cast<std::int64_t>(pick(3))};
    const PageID& page = pages[pick(pages.size())];
    // Of 100 draws about 70 write, 8 delete, 4 change the limit, 4 compact, 4 set the clock back,
    // 4 set it forward and 6 plant an older-format copy.
    const std::size_t action = pick(100);
    if (action < 70) {
      edit(lines[page]);
      const std::string before = fs::exists(s.pageFile(page)) ? readText(s.pageFile(page)) : "";
      if (const std::optional<PageVersion> version = s.kb.write(ClockedSection::page(body(page)), page))
        texts[page][version->id] = before;
    } else if (action < 78) {
      if (!fs::exists(s.pageFile(page))) continue;
      const std::string before = readText(s.pageFile(page));
      s.kb.deletePage(page);
      // The delete keeps the page's last text as the newest version, which history lists first.
      texts[page][s.kb.history(page).front().id] = before;
    } else if (action < 82) {
      if (round >= 300) continue;  // the last rounds grow one long chain per page
      const std::size_t limit = pick(16);
      // 0 to 7 lift the limit, 8 to 15 set it to 1 to 8: 11 gives 11 - 8 + 1 = 4.
      s.kb.setHistoryLimit(limit < 8 ? std::nullopt : std::optional<int>(static_cast<int>(limit - 8) + 1));
    } else if (action < 86) {
      s.kb.compactAllHistory();
    } else if (action < 90) {
      s.now = plusMilliseconds(s.now, -static_cast<std::int64_t>(pick(600'000)));  // the clock set back
    } else if (action < 94) {
      s.now = plusMilliseconds(s.now, static_cast<std::int64_t>(pick(1'200'000)));
    } else {
      // An older program's history: one delta stored as a full copy instead.
      const std::vector<PageVersion> history = s.kb.history(page);
      if (history.size() < 2) continue;
      // The history is newest first, so leaving out the last index leaves out the oldest version,
      // which is a full copy already.
      const PageVersion& version = history[pick(history.size() - 1)];
      const fs::path delta = s.historyFolder(page) / (version.id + ".diff");
      if (!fs::exists(delta)) continue;
      writeText(s.historyFolder(page) / (version.id + ".md"), texts[page][version.id]);
      fs::remove(delta);
    }

    // Every version listed is one that was kept, in rising order; all of them are rebuilt now and then
    // (each rebuild replays its chain, so doing it every round would be slow for no gain).
    const bool rebuildAll = round % 50 == 49;
    for (const PageID& checked : pages) {
      const std::vector<PageVersion> history = s.kb.history(checked);
      for (std::size_t i = 0; i < history.size(); ++i) {
        const PageVersion& version = history[i];
        // Checked with count first, since operator[] would add an empty text for an unknown stamp.
        // The map also keeps stamps of pruned versions, so it may hold more than the history
        // lists.
        ASSERT_EQ(texts[checked].count(version.id), 1u) << checked << " " << version.id;
        if (i > 0) {
          ASSERT_TRUE(PageHistory::sortsBefore(version.id, history[i - 1].id)) << version.id;
        }
        if (i > 0 && !rebuildAll) continue;
        ASSERT_EQ(s.storedText(checked, version.id), texts[checked][version.id])
            << "round " << round << " " << checked << " " << version.id;
      }
    }
  }
  // Every version still listed also reads back as its page.
  for (const PageID& page : pages)
    for (const PageVersion& version : s.kb.history(page))
      EXPECT_EQ(s.kb.readVersion(version, page), Page::parse(texts[page][version.id], page.slug()));
}

}  // namespace

// Compaction writes the deltas of many pages first and makes them durable together; a kill at any
// moment of it (before, inside or after the commit, or among the removals of the copies) must leave
// every version of every page readable with its own text.
TEST(PageHistory, AKilledCompactionLeavesEveryVersionReadable) {
  ClockedSection s;
  std::map<std::string, std::map<std::string, std::string>> texts;  // page path -> stamp -> text
  std::vector<PageID> pages;
  for (int p = 0; p < 6; ++p) {
    // Six pages in three folders, each with 16 writes and so 15 versions: one copy and 14 deltas,
    // 84 deltas in total for a kill to land among.
    const PageID page = id("folder-" + std::to_string(p % 3) + "/page-" + std::to_string(p));
    std::vector<std::string> bodies;
    for (int v = 0; v < 16; ++v)
      bodies.push_back("line " + std::to_string(p) + "\n" + std::string(static_cast<std::size_t>(v), '+') + "\nend\n");
    writeAll(s, page, bodies, &texts[page.path()]);
    pages.push_back(page);
  }
  // Every later version back to a full copy, each renamed into place whole before its delta goes, so
  // that a kill during this set-up also leaves every version readable. A kill is no power loss: nothing
  // here needs flushing.
  const auto allCopies = [&] {
    for (const PageID& page : pages)
      for (const auto& [stamp, text] : texts[page.path()]) {
        const fs::path delta = s.historyFolder(page) / (stamp + ".diff");
        // The first version is a copy from the start and has no delta to replace; a rerun after a
        // kill also skips what is already done.
        if (!fs::exists(delta)) continue;
        const fs::path copy = s.historyFolder(page) / (stamp + ".md");
        // The extension .part is not one of a version, so a half-written file is not listed or
        // read.
        writeText(fs::path(copy).replace_extension("part"), text);
        fs::rename(fs::path(copy).replace_extension("part"), copy);
        fs::remove(delta);
      }
  };
  const auto oneRound = orvik::test::timeInChild([&] {
    allCopies();
    s.kb.compactAllHistory();
  });
  const int cut = orvik::test::killRepeatedly(
      8, 300, 2 * oneRound,
      [&] {
        // Runs until the kill ends it; turning the deltas back into copies gives each compaction
        // fresh work.
        for (;;) {
          allCopies();
          s.kb.compactAllHistory();
        }
      },
      [&] {
        bool midCompaction = false;
        for (const PageID& page : pages) {
          for (const auto& [stamp, text] : texts[page.path()]) {
            EXPECT_EQ(s.storedText(page, stamp), text) << page.path() << " " << stamp;
            // Both files of a stamp may be present after a kill; the version must read as the same
            // text all the same.
            const bool both = fs::exists(s.historyFolder(page) / (stamp + ".md")) &&
                              fs::exists(s.historyFolder(page) / (stamp + ".diff"));
            midCompaction = midCompaction || both;
          }
          // A temporary file left behind shows that a write was cut off before its file got its
          // final name.
          for (const auto& entry : fs::directory_iterator(s.historyFolder(page)))
            midCompaction = midCompaction || entry.path().filename().string().starts_with(Files::temporaryPrefix);
        }
        return midCompaction;
      });
  // Without this a run in which no kill fell at a telling moment would pass without having tested
  // anything.
  EXPECT_GT(cut, 0) << "no kill landed inside a compaction; one round takes " << oneRound.count() << " µs";
  // Compaction has to pick up from whatever the last kill left on disk and finish without losing a
  // text.
  s.kb.compactAllHistory();
  for (const PageID& page : pages)
    for (const auto& [stamp, text] : texts[page.path()]) EXPECT_EQ(s.storedText(page, stamp), text);
}

}  // namespace page_history_tests
