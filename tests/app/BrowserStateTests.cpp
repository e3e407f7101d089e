// The browser's state: its settings as stored, its one page, and saving the page shown into the Library.
#include <gtest/gtest.h>
#include <QCoroTimer>
#include <QTest>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Browser/BrowserState.hpp"
#include "Platform/SettingsStore.hpp"
#include "support/TempDir.hpp"

namespace browser_state_tests {

using namespace orvik;
using namespace std::chrono_literals;
using sundrelane::SettingsStore;
using sundrelane::web::BrowserSettings;
using sundrelane::web::PageAppearance;
using sundrelane::web::SearchEngine;

// A page whose text arrives on a later turn of the event loop, as the engine's does.
struct FakePage final : BrowserPage {
  // The test writes address, title and text directly, and can change them while a save is under
  // way.
  std::optional<std::string> address;
  std::string pageTitle;
  std::string text;
  std::optional<std::string> message;
  // One entry for each apply call, in order, so a repeated or missing hand-over shows up in a
  // comparison.
  std::vector<BrowserSettings> applied;
  int stops = 0;
  int textAsks = 0;

  std::optional<std::string> url() const override { return address; }
  std::string title() const override { return pageTitle; }
  void setMessage(std::optional<std::string> sentence) override { message = std::move(sentence); }
  QCoro::Task<std::string> pageText(int limit) override {
    ++textAsks;
    // Suspends the caller for a moment, which gives a test the time to see saving() true and to
    // change the page in between.
    co_await QCoro::sleepFor(1ms);
    // The text is read after the pause, not when it was asked for, and cut to the limit the caller
    // gave.
    co_return text.substr(0, static_cast<std::size_t>(limit));
  }
  void apply(const BrowserSettings& settings) override { applied.push_back(settings); }
  void stop() override { ++stops; }
  QCoro::Task<bool> clearBrowsingData() override {
    ++clears;
    co_return true;
  }
  int clears = 0;
};

struct FakeHost final : BrowserHost {
  struct Save {
    std::string title;
    std::string text;
  };
  std::vector<BrowserSettings> made;
  // Points at the page last made but does not own it: the state does, so use it only while that
  // state lives. It is null until makePage is called.
  FakePage* page = nullptr;
  std::vector<Save> saves;

  std::unique_ptr<BrowserPage> makePage(const BrowserSettings& settings, bool) override {
    made.push_back(settings);
    auto fresh = std::make_unique<FakePage>();
    page = fresh.get();
    return fresh;
  }
  void saveToLibrary(std::string title, std::string text) override { saves.push_back({std::move(title), std::move(text)}); }
  void clearLibraryNotice() override {}
  void openOutside(const std::string&) override {}
  QCoro::Task<bool> forgetSignIns() override {
    // Counted when the coroutine starts, which for a QCoro task is within the call itself, so a
    // test can read the count without turning the event loop.
    ++forgets;
    co_return forgetting;
  }
  // The answer forgetSignIns gives; false plays a host that could not remove what was kept.
  bool forgetting = true;
  int forgets = 0;
};

// Each call opens a new store on the same file. Two contexts made from one directory therefore
// share nothing but what was written to disk, which is how a second run is played.
AppContext contextIn(const orvik::test::TempDir& dir) {
  AppContext context;
  context.settings = std::make_shared<SettingsStore>(dir.path() / "settings.json");
  return context;
}

// Writes the bytes as they are under the key the state reads, so even text that is no JSON can be
// stored.
void storeText(SettingsStore& store, const std::string& text) {
  store.write("browserSettings", sundrelane::Bytes(text.begin(), text.end()));
}

TEST(BrowserStateSettings, StoredSettingsAreReadAtStartOnlyWhenTheyDecode) {
  BrowserSettings kept;
  kept.searchEngine = SearchEngine::mojeek;
  kept.httpsOnly = false;
  kept.pageAppearance = PageAppearance::dark;
  BrowserSettings partial;
  partial.javaScript = false;
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    BrowserSettings read;
  };
  // A missing key keeps its default and an unknown one is ignored, as with "shields". One bad
  // value discards the whole document, though: in the row with "httpsOnly":"no" the valid engine
  // beside it is not taken over either, and the defaults stand.
  const Case cases[] = {
      {"nothing stored", std::nullopt, BrowserSettings{}},
      {"a whole document", nlohmann::json(kept).dump(), kept},
      {"a document of an older version", R"({"javaScript":false,"shields":1})", partial},
      {"no JSON", "{searchEngine:", BrowserSettings{}},
      {"no object", "[1,2]", BrowserSettings{}},
      {"a value of the wrong kind", R"({"httpsOnly":"no","searchEngine":"mojeek"})", BrowserSettings{}},
      {"an engine that does not exist", R"({"searchEngine":"altavista","httpsOnly":false})", BrowserSettings{}},
  };
  for (const Case& c : cases) {
    // A new directory for each row, so no row reads what an earlier one stored.
    orvik::test::TempDir dir;
    AppContext context = contextIn(dir);
    if (c.stored) storeText(*context.settings, *c.stored);
    FakeHost host;
    BrowserState state(host, nullptr);
    // Comes after the write, because the stored settings are read in this call.
    state.keepSettingsIn(context);
    EXPECT_EQ(state.browserSettings(), c.read) << c.name;
  }
}

TEST(BrowserStateSettings, AChangeIsStoredAndReadByTheNextRun) {
  orvik::test::TempDir dir;
  BrowserSettings changed;
  changed.blockPopups = false;
  changed.searchEngine = SearchEngine::brave;
  {
    // The first run: host and state end with this block, before the second pair is made.
    FakeHost host;
    BrowserState state(host, nullptr);
    state.keepSettingsIn(contextIn(dir));
    state.setBrowserSettings(changed);
  }
  FakeHost host;
  BrowserState state(host, nullptr);
  state.keepSettingsIn(contextIn(dir));
  EXPECT_EQ(state.browserSettings(), changed);
}

TEST(BrowserStatePage, ThePageIsMadeOnceWithTheSettingsOfItsFirstUseAndTakesLaterChanges) {
  FakeHost host;
  BrowserState state(host, nullptr);
  state.networkBlocked();  // no page yet: none is made to be stopped
  EXPECT_TRUE(host.made.empty());
  BrowserSettings first;
  first.rememberSignIns = true;
  state.setBrowserSettings(first);
  // The first use makes the page, with the settings in force at this moment; the change before it
  // is therefore seen in host.made and not in applied.
  BrowserPage& page = state.browser();
  BrowserSettings second = first;
  second.darkenLightPages = true;
  state.setBrowserSettings(second);
  state.setBrowserSettings(second);  // the same settings again reach nobody
  EXPECT_EQ(&state.browser(), &page);
  ASSERT_EQ(host.made.size(), 1u);
  EXPECT_EQ(host.made[0], first);
  // Holds `second` once: `first` went in when the page was made, and setting equal settings again
  // is not passed on.
  EXPECT_EQ(host.page->applied, std::vector<BrowserSettings>{second});
  state.networkBlocked();
  EXPECT_EQ(host.page->stops, 1);
}

// Turning "remember" off forgets the sign-ins kept so far: the page does it when there is one, the host
// does it when the browser was not opened in this run.
TEST(BrowserStatePage, TurningRememberOffForgetsTheSignInsKeptWithOrWithoutAPage) {
  BrowserSettings remembering;
  remembering.rememberSignIns = true;
  struct Case {
    const char* name;
    bool page;
    BrowserSettings from, to;
    // Calls expected on the host. With a page the number is 0 even when remembering is turned off,
    // since the page learns of it through apply.
    int forgets;
  };
  const Case cases[] = {
      {"turned off, no page", false, remembering, BrowserSettings{}, 1},
      {"turned on, no page", false, BrowserSettings{}, remembering, 0},
      {"turned off, the page forgets", true, remembering, BrowserSettings{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    BrowserState state(host, nullptr);
    state.setBrowserSettings(c.from);
    // Must stand between the two settings calls: made here, the page starts with c.from and
    // receives just the change to c.to.
    if (c.page) state.browser();
    state.setBrowserSettings(c.to);
    EXPECT_EQ(host.forgets, c.forgets);
    if (c.page) {
      EXPECT_EQ(host.page->applied, std::vector<BrowserSettings>{c.to});
    }
  }
}

// Clearing goes through the page when there is one; without one, no page is made for it and only what
// earlier runs kept on disk is removed.
TEST(BrowserStatePage, ClearingDataGoesThroughThePageOrWithoutOneRemovesWhatWasKept) {
  struct Case {
    const char* name;
    bool page;
    bool removable;
    // How often the page and the host are asked; in each row one of the two does the work and the
    // other is left alone.
    int clears, forgets;
    bool cleared;
  };
  const Case cases[] = {
      {"with a page", true, true, 1, 0, true},
      {"without a page", false, true, 0, 1, true},
      {"without a page, something stays", false, false, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    // Set before the clearing starts, because this is the answer that becomes the result when
    // there is no page.
    host.forgetting = c.removable;
    BrowserState state(host, nullptr);
    if (c.page) state.browser();
    std::optional<bool> cleared;
    auto clearing = [&]() -> QCoro::Task<> { cleared = co_await state.clearBrowsingData(); }();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cleared.has_value(); }));
    EXPECT_EQ(*cleared, c.cleared);
    // Without a page the count must stay 0: clearing must not open the browser just to empty it.
    EXPECT_EQ(host.made.size(), c.page ? 1u : 0u);
    // host.page is still null in the rows without a page, hence the check before it is read.
    EXPECT_EQ(host.page ? host.page->clears : 0, c.clears);
    EXPECT_EQ(host.forgets, c.forgets);
  }
}

TEST(BrowserStateSave, APageIsProposedUnderItsTitleOrHostWithItsAddressAndText) {
  struct Case {
    const char* name;
    std::string title;
    std::optional<std::string> url;
    std::string text;
    std::optional<std::string> savedTitle;  // nothing: no save
    std::optional<std::string> message;
  };
  // The title falls back in steps: an empty one gives way to the address's host, news.example.org
  // without path or query, and about:blank, which has no host, to "Web page". A blank text gives a
  // message and no save; a missing address gives neither.
  const Case cases[] = {
      {"a titled page", "Rivers of Norway", "https://example.org/rivers", "  Long rivers.\n", "Rivers of Norway", {}},
      {"no title", "", "https://news.example.org/a?b=1", "Text", "news.example.org", {}},
      {"no title and no host", "", "about:blank", "Text", "Web page", {}},
      {"only white space", "Empty", "https://example.org/", " \n\t\r\n ", {},
       "There is no readable text on this page to save."},
      {"no page", "Title", std::nullopt, "Text", {}, {}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    BrowserState state(host, nullptr);
    // Makes the page now, since host.page is null before this and is filled in below.
    state.browser();
    host.page->pageTitle = c.title;
    host.page->address = c.url;
    host.page->text = c.text;
    QCoro::Task<> saving = state.saveCurrentPageToLibrary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saving.isReady(); })) << c.name;
    // The flag has to be down again after every outcome, also when nothing was saved.
    EXPECT_FALSE(state.saving()) << c.name;
    EXPECT_EQ(host.page->message, c.message) << c.name;
    // Rows without a save end here; the lines below read host.saves[0] and the address, which such
    // rows may not have.
    if (!c.savedTitle) {
      EXPECT_TRUE(host.saves.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(host.saves.size(), 1u) << c.name;
    EXPECT_EQ(host.saves[0].title, *c.savedTitle) << c.name;
    const std::string& saved = host.saves[0].text;
    const std::string head = "Source: " + *c.url + "\nSaved from the browser on ";
    EXPECT_TRUE(saved.starts_with(head)) << saved;
    // The text is saved untrimmed: the first row keeps its two leading spaces and its final
    // newline, though blank text alone counts as nothing to save.
    EXPECT_TRUE(saved.ends_with("\n\n" + c.text)) << saved;
    // The day's line holds the day only, between the two fixed parts.
    const std::string day = saved.substr(head.size(), saved.size() - head.size() - 2 - c.text.size());
    // The day is what remains between head and text, less the two newlines. In the first row the
    // head has 61 characters and the text 15, so the day is the saved length less 78. Its wording
    // is left open, since it changes with the day of the run.
    EXPECT_FALSE(day.empty());
    EXPECT_EQ(day.find('\n'), std::string::npos) << day;
  }
}

TEST(BrowserStateSave, APageLeftWhileItsTextIsReadIsSavedUnderItsOwnAddressAndOnlyOnce) {
  FakeHost host;
  BrowserState state(host, nullptr);
  state.browser();
  host.page->pageTitle = "Page A";
  host.page->address = "https://a.example.org/";
  host.page->text = "The text of A";
  QCoro::Task<> first = state.saveCurrentPageToLibrary();
  // The first save is now waiting for the page's text, so what follows happens in the middle of
  // it.
  EXPECT_TRUE(state.saving());
  // Plays a move to another page: the save must use the title and address taken before the wait,
  // not those found after it.
  host.page->pageTitle = "Page B";
  host.page->address = "https://b.example.org/";
  // Asked for while the first is still running, this one must end without reading the text or
  // saving.
  QCoro::Task<> second = state.saveCurrentPageToLibrary();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.saving() && first.isReady() && second.isReady(); }));
  ASSERT_EQ(host.saves.size(), 1u);
  // One reading shows that the second call was turned away at the start, not merely kept from
  // saving at the end.
  EXPECT_EQ(host.page->textAsks, 1);
  EXPECT_EQ(host.saves[0].title, "Page A");
  EXPECT_TRUE(host.saves[0].text.starts_with("Source: https://a.example.org/\n")) << host.saves[0].text;
}

}  // namespace browser_state_tests
