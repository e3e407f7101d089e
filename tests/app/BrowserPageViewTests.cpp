// The browser page's view: its toolbar, banner and start card from the controller's reports and the
// Library's saving, and what its buttons hand on. The web view's reports are played by the test.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Browser/BrowserPageView.hpp"

namespace browser_page_view_tests {

using namespace orvik;
using sundrelane::web::BrowserSettings;
using sundrelane::web::SearchEngine;

// Makes the real controller without an engine; keeps what the page hands on.
struct Host final : BrowserHost {
  std::vector<std::string> opened;
  std::vector<std::string> saved;
  // Counts the calls, so a test can tell one clearing from several.
  int noticeClears = 0;

  std::unique_ptr<BrowserPage> makePage(const BrowserSettings& settings, bool) override {
    return std::make_unique<WebController>(settings, nullptr);
  }
  // Just the title is kept; the page's text is dropped here.
  void saveToLibrary(std::string title, std::string) override { saved.push_back(std::move(title)); }
  void clearLibraryNotice() override { ++noticeClears; }
  void openOutside(const std::string& url) override { opened.push_back(url); }
  QCoro::Task<bool> forgetSignIns() override { co_return true; }
};

// The order of the members matters: the state holds on to the host, and the view is given the
// state, so host comes first and view last. Destruction runs the other way round, and the view
// goes while its model still exists.
struct Page {
  Page() {
    // Saving needs a Library section, so the fixture starts with one; a test of the other case
    // turns it off again.
    state.setHasLibrarySections(true);
    view.setModel(&state);
  }
  WebController& controller() const { return *view.controller(); }
  // The web view reports a page at `url` (empty for none).
  void report(const char* url, bool loading = false) const {
    // A loading page is reported at progress 0.4 and a finished one at 1; the title is the same
    // for both.
    controller().pageReported(QUrl(QString::fromUtf8(url)), QStringLiteral("A page"), loading, loading ? 0.4 : 1, false,
                              false);
  }
  Host host;
  BrowserState state{host, nullptr};
  BrowserPageView view;
};

TEST(BrowserPageViewToolbar, ButtonsFollowThePageAndTheLibrary) {
  struct Case {
    const char* name;
    const char* url;
    bool loading;
    bool sections;
    bool busy;
    // What the view must answer for the row. canReload also covers stopping, which is why the
    // first page loading has it true while hasAddress is still false. canSave needs an address, a
    // Library section and a Library that is not busy: the last two rows each take one of these
    // away.
    bool hasAddress, canReload, secure, canSave, startShown;
  };
  const Case cases[] = {
      {"no page", "", false, true, false, false, false, false, false, true},
      {"the first page loading", "", true, true, false, false, true, false, false, false},
      {"a secure page", "https://example.org/", false, true, false, true, true, true, true, false},
      {"a plain page", "http://127.0.0.1:8080/", false, true, false, true, true, false, true, false},
      {"a page loading its next", "https://example.org/", true, true, false, true, true, true, true, false},
      {"no Library section", "https://example.org/", false, false, false, true, true, true, false, false},
      {"the Library sorting", "https://example.org/", false, true, true, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page;
    // Replaces the true set by the fixture's constructor, before the page is reported.
    page.state.setHasLibrarySections(c.sections);
    page.state.setLibraryBusy(c.busy);
    page.report(c.url, c.loading);
    EXPECT_EQ(page.view.hasAddress(), c.hasAddress);
    EXPECT_EQ(page.view.canReload(), c.canReload);
    EXPECT_EQ(page.view.secure(), c.secure);
    EXPECT_EQ(page.view.canSave(), c.canSave);
    EXPECT_EQ(page.view.startShown(), c.startShown);
  }
}

TEST(BrowserPageViewToolbar, ReloadStopsALoadingPageAndReloadsAShownOne) {
  Page page;
  // The controller has no engine behind it, so its signals are the only trace of what the button
  // asked for.
  QSignalSpy stops(&page.controller(), &WebController::stopAsked);
  QSignalSpy reloads(&page.controller(), &WebController::reloadAsked);
  page.view.reloadOrStop();  // nothing open: nothing to do
  page.report("https://example.org/", true);
  page.view.reloadOrStop();
  page.report("https://example.org/");
  page.view.reloadOrStop();
  // Three presses, two signals: the press without a page adds to neither count, the one during
  // loading asks for a stop, and the one after the finished report asks for a reload.
  EXPECT_EQ(stops.count(), 1);
  EXPECT_EQ(reloads.count(), 1);
}

// The page may outlive the state (the window closing after the app's states): it then shows no page and
// its buttons do nothing, never reaching the controller the state took with it.
TEST(BrowserPageViewToolbar, AStateThatGoesTakesItsControllerWithIt) {
  // Declared before the state, so it outlives it and its list can still be read after the reset.
  Host host;
  auto state = std::make_unique<BrowserState>(host, nullptr);
  BrowserPageView view;
  view.setModel(state.get());
  view.controller()->pageReported(QUrl(QStringLiteral("https://example.org/")), QStringLiteral("A page"), false, 1, false,
                                  false);
  // Shows that the view did follow the page, so the empty answers after the reset come from the
  // state's end and not from a page that never arrived.
  ASSERT_TRUE(view.hasAddress());
  state.reset();
  EXPECT_EQ(view.controller(), nullptr);
  EXPECT_FALSE(view.hasAddress());
  EXPECT_TRUE(view.startShown());
  EXPECT_EQ(view.notice(), QString());
  view.reloadOrStop();
  view.openOutside();
  EXPECT_TRUE(host.opened.empty());
}

TEST(BrowserPageViewBanner, TheControllersSentenceComesFirstAndClosingClearsBoth) {
  Page page;
  page.state.setLibraryNotice(std::string("The Library says."));
  EXPECT_EQ(page.view.notice(), QStringLiteral("The Library says."));
  // Gives the controller a message of its own while the Library's notice is still set, so both
  // compete for the banner.
  page.controller().downloadRefused();
  EXPECT_EQ(page.view.notice(), QStringLiteral("Downloads are switched off in Orvik’s browser."));
  page.view.closeNotice();
  // Closing reaches both sources: the controller's message is emptied directly, while the
  // Library's notice is cleared by asking the host, once.
  EXPECT_EQ(page.controller().message(), std::nullopt);
  EXPECT_EQ(page.host.noticeClears, 1);
}

TEST(BrowserPageViewAddress, TheFieldIsOfferedEachNewAddressButNotAPageThatCloses) {
  Page page;
  QSignalSpy shown(&page.view, &BrowserPageView::addressShown);
  // Four reports lead to two offers: /a is offered while it is still loading, its finished report
  // repeats the address, /b is new, and the empty address of a closed page is held back.
  page.report("https://example.org/a", true);
  page.report("https://example.org/a");  // the same address again
  page.report("https://example.org/b");
  page.report("");
  std::vector<QString> offered;
  for (const auto& call : shown) offered.push_back(call.at(0).toString());
  EXPECT_EQ(offered, (std::vector<QString>{"https://example.org/a", "https://example.org/b"}));
}

TEST(BrowserPageViewAddress, ThePlaceholderNamesTheChosenEngine) {
  Page page;
  QSignalSpy changes(&page.view, &BrowserPageView::placeholderChanged);
  BrowserSettings settings;
  settings.searchEngine = SearchEngine::mojeek;
  page.state.setBrowserSettings(settings);
  // One change of engine, one signal; the spy was attached before the settings were set, so a
  // second signal would show.
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(page.view.placeholder(), QStringLiteral("Search with Mojeek or enter an address"));
}

TEST(BrowserPageViewLinks, CopyAndOpenLeaveTrackingPartsBehindWhateverTheSetting) {
  Page page;
  BrowserSettings keepParts;
  // Stripping is switched off in the settings, yet the copied and the opened link must still be
  // cleaned.
  keepParts.stripTrackingParameters = false;
  page.state.setBrowserSettings(keepParts);
  page.view.copyCleanLink();  // no page: nothing copied, nothing opened
  page.view.openOutside();
  EXPECT_TRUE(page.host.opened.empty());
  page.report("https://example.org/a?utm_source=x&id=4");
  page.view.copyCleanLink();
  page.view.openOutside();
  // utm_source=x is dropped and id=4 stays, so the query is trimmed and not removed as a whole.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.org/a?id=4"));
  EXPECT_EQ(page.host.opened, std::vector<std::string>{"https://example.org/a?id=4"});
}

}  // namespace browser_page_view_tests
