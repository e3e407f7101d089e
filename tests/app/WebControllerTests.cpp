// The browser's controller without a web engine: what it lets a page load, open and ask for, when it
// loads an address, and what it tells the user. The view's reports are played by the test.
#include <gtest/gtest.h>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Browser/BrowserTexts.hpp"
#include "Browser/WebController.hpp"
#include "Browser/WebEngine.hpp"
#include "FakeTimers.hpp"
#include "Platform/Modules.hpp"
#include "Platform/NetworkGate.hpp"
#include "support/TempDir.hpp"
#include "Rules/ContentRule.hpp"
#include "Rules/EasyListBundle.hpp"
#include "Rules/RuleListStore.hpp"
#include "Rules/TrackerRules.hpp"

namespace web_controller_tests {

using namespace orvik;
using sundrelane::NetworkGate;
using sundrelane::VPNStatus;
using sundrelane::web::BrowserSettings;
using sundrelane::web::RuleDecision;
using sundrelane::web::RuleMatcher;
namespace Modules = sundrelane::Modules;

// A std::string copy of the gate's explanation, so that the tables below can hold it as an
// expected message and compare it with what the controller says.
const std::string gateSentence(NetworkGate::explanation);
// Stands for whatever sentence the navigation policy gives.
const std::string policySentence = "(the policy's sentence)";

// Closes the process's network gate for one test and opens it again after.
struct ClosedGate {
  // The gate is one object shared by the whole process, so a test that left it closed would also
  // block the loads of later tests in the same run. Opening it in the destructor covers a test
  // that returns early from a failed ASSERT as well.
  ClosedGate() { NetworkGate::shared().configure(true, VPNStatus::notConnected); }
  ~ClosedGate() { NetworkGate::shared().configure(false, VPNStatus::unknown); }
};

// A controller whose rules are in, with the addresses it asked the view to load.
struct Loaded {
  // The spy is attached before the event loop first runs, so a load asked for while the rules are
  // still being installed is counted too. The check is an EXPECT because GoogleTest's fatal
  // assertions cannot be used in a constructor; if the rules never come in, the test is marked
  // failed but goes on.
  explicit Loaded(BrowserSettings settings = {}) : controller(settings, nullptr), asked(&controller, &WebController::loadAsked) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.rulesInstalled(); }));
  }
  // The addresses in the order they were asked for, taken from the first argument of each recorded
  // signal.
  std::vector<QString> loads() const {
    std::vector<QString> out;
    for (const auto& call : asked) out.push_back(call.at(0).toUrl().toString());
    return out;
  }
  // Must stay declared before the spy: members are made in this order, and the spy is given the
  // controller's address.
  WebController controller;
  QSignalSpy asked;
};

TEST(WebControllerNavigation, EveryNavigationPassesTheGateAndTheMainFrameThePolicy) {
  struct Case {
    const char* name;
    bool gateClosed;
    const char* target;
    bool mainFrame;
    bool allowed;
    // The sentence the user should see. An empty value means that none may be shown, while
    // policySentence means that some sentence must be there, whatever its words.
    std::optional<std::string> message;
    std::vector<QString> reloaded;
  };
  const Case cases[] = {
      {"a secure page", false, "https://example.org/a", true, true, {}, {}},
      {"a plain page is made secure", false, "http://example.org/a", true, false, {}, {"https://example.org/a"}},
      {"tracking parameters are dropped", false, "https://example.org/a?utm_source=news&id=4", true, false, {},
       {"https://example.org/a?id=4"}},
      {"the loopback stays plain", false, "http://127.0.0.1:8080/", true, true, {}, {}},
      {"a frame is not judged", false, "http://example.org/frame", false, true, {}, {}},
      {"a refused scheme", false, "file:///etc/passwd", true, false, policySentence, {}},
      {"the gate stops a page", true, "https://example.org/a", true, false, gateSentence, {}},
      {"the gate stops a frame", true, "https://frames.example.org/", false, false, gateSentence, {}},
      {"the gate lets the loopback through", true, "http://127.0.0.1:8080/", true, true, {}, {}},
  };
  for (const Case& c : cases) {
    // Closed before the controller is made, so these cases also need the rules to install behind a
    // closed gate. Being declared first, it reopens after the page is gone, and each case starts
    // from an open gate.
    std::optional<ClosedGate> gate;
    if (c.gateClosed) gate.emplace();
    Loaded page;
    EXPECT_EQ(page.controller.mayNavigate(QUrl(c.target), c.mainFrame), c.allowed) << c.name;
    // Runs the event loop briefly, so that a replacement load asked for after mayNavigate returns
    // is still counted, and an unwanted one has time to show.
    QTest::qWait(5);
    EXPECT_EQ(page.loads(), c.reloaded) << c.name;
    // An empty expected message is unequal to the marker, so those cases take the other branch,
    // which requires that the controller said nothing.
    if (c.message == policySentence)
      EXPECT_TRUE(page.controller.message().has_value()) << c.name;  // the policy's own sentence
    else
      EXPECT_EQ(page.controller.message(), c.message) << c.name;
  }
}

// Both addresses are given before the event loop has run. The second takes the place of the first,
// so there is one waiting address and not a queue.
TEST(WebControllerLoading, AnAddressWaitsForTheRulesAndOnlyTheLastOneOpens) {
  WebController controller(BrowserSettings{}, nullptr);
  QSignalSpy asked(&controller, &WebController::loadAsked);
  controller.submit("first.example.org");
  controller.submit("second.example.org");
  // Checked before the event loop gets a turn: with tracker blocking on, neither address may reach
  // the view while the rules are missing.
  EXPECT_EQ(asked.count(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked.count() > 0; }));
  // The wait above ends at the first load. This one leaves time for a second, which would mean
  // that the replaced address was opened as well.
  QTest::qWait(5);
  ASSERT_EQ(asked.count(), 1);
  // A host typed without a scheme is opened over https.
  EXPECT_EQ(asked.at(0).at(0).toUrl(), QUrl("https://second.example.org"));
  EXPECT_FALSE(controller.pending());
}

TEST(WebControllerLoading, WithoutTrackerBlockingNothingWaits) {
  BrowserSettings open;
  open.blockTrackers = false;
  WebController controller(open, nullptr);
  QSignalSpy asked(&controller, &WebController::loadAsked);
  controller.load(QUrl("https://example.org/"));
  // No event loop runs between load and this check, so the load has to be asked for within the
  // call itself.
  EXPECT_EQ(asked.count(), 1);
}

// Here the rules are in before the gate closes, so the gate alone can be what holds the two
// addresses back. Neither may stay pending, or it could open by itself later, when the user no
// longer expects it.
TEST(WebControllerLoading, WhileTheGateBlocksNothingIsLoadedOrParked) {
  Loaded page;
  ClosedGate gate;
  page.controller.submit("example.org");
  page.controller.windowRequested(QUrl("https://example.org/link"), true);
  QTest::qWait(5);
  EXPECT_TRUE(page.loads().empty());
  EXPECT_FALSE(page.controller.pending());
  EXPECT_EQ(page.controller.message(), gateSentence);
}

// The first case does nothing after construction, which shows that the sentence is set as soon as
// the controller finds it has no view. The others show that neither an address nor new settings
// hide it.
TEST(WebControllerLoading, WithoutItsEngineThePageSaysSoAndNothingIsLoaded) {
  const std::string missing(sundrelane::BrowserTexts::engineUnavailable);
  struct Case {
    const char* name;
    void (*act)(WebController&);
  };
  const Case cases[] = {
      {"made", [](WebController&) {}},
      {"an address typed", [](WebController& c) { c.submit("example.org"); }},
      {"a clicked link", [](WebController& c) { c.windowRequested(QUrl("https://example.org/link"), true); }},
      {"a new view for new settings", [](WebController& c) {
         // JavaScript is one of the settings that start a new generation, so a view is needed
         // again, and its absence has to be told again.
         BrowserSettings changed = c.settings();
         changed.javaScript = false;
         c.apply(changed);
       }},
  };
  for (const Case& c : cases) {
    // A maker that returns null stands for an engine that could not be loaded. This differs from
    // passing no maker at all, as most tests here do: then no such sentence appears and loads are
    // still asked for.
    WebController controller(BrowserSettings{}, [](const BrowserSettings&, RequestGate*, QObject*) -> QObject* { return nullptr; });
    QSignalSpy asked(&controller, &WebController::loadAsked);
    c.act(controller);
    QTest::qWait(5);
    EXPECT_EQ(asked.count(), 0) << c.name;
    EXPECT_FALSE(controller.pending()) << c.name;
    EXPECT_EQ(controller.message(), missing) << c.name;
  }
}

// The engine library is opened by its full path, so no folder the environment or the current folder names is
// searched: the build tree's library folder for a program built there, else where it is installed; and nowhere
// when the program's folder is not known in full.
TEST(WebEngineLibrary, IsLoadedOnlyFromTheProgramsOwnFolders) {
  const std::filesystem::path programFolder = Modules::programFolder();
  // A folder below the program's own must lead to the same library as the program's folder does,
  // so that programs kept in different parts of the build tree share one engine.
  const std::filesystem::path fromBuildTree = Modules::libraryPath(programFolder / "somewhere", webEngineFileName);
  const std::string installed = Modules::libraryPath("/opt/orvik/bin", webEngineFileName).string();
  EXPECT_TRUE(fromBuildTree.is_absolute()) << fromBuildTree;
  EXPECT_EQ(fromBuildTree, Modules::libraryPath(programFolder, webEngineFileName));
  EXPECT_TRUE(fromBuildTree.string().ends_with("/lib/orvik/libOrvikWebEngine.so")) << fromBuildTree;
  EXPECT_TRUE(installed.starts_with("/opt/orvik/")) << installed;
  EXPECT_TRUE(installed.ends_with("/orvik/libOrvikWebEngine.so")) << installed;
  for (const std::filesystem::path folder : {"", ".", "bin", "./bin"})
    EXPECT_EQ(Modules::libraryPath(folder, webEngineFileName), std::filesystem::path()) << folder;
}

TEST(WebControllerData, WithoutItsEngineClearingRemovesTheSignInsKeptOnDisk) {
  const StoredProfileFolders folders = storedProfileFolders();
  // Both folders are made first, so that their absence at the end shows they were removed and not
  // that they had never existed.
  std::filesystem::create_directories(folders.storage);
  std::filesystem::create_directories(folders.cache);
  BrowserSettings remembering;
  remembering.rememberSignIns = true;
  WebController controller(remembering, [](const BrowserSettings&, RequestGate*, QObject*) -> QObject* { return nullptr; });
  bool done = false;
  auto clearing = [&]() -> QCoro::Task<> {
    co_await controller.clearBrowsingData();
    done = true;
  }();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
  EXPECT_FALSE(std::filesystem::exists(folders.storage));
  EXPECT_FALSE(std::filesystem::exists(folders.cache));
  // The result of clearing replaces the sentence about the missing engine, which this controller
  // has shown since it was made.
  EXPECT_EQ(controller.message(), "Browsing data cleared.");
}

// The cases with rebuilt set are the settings that need a new view. The rest take effect in the
// present one, so the generation stays and the page is not loaded again.
TEST(WebControllerLoading, SettingsThatChangeTheViewReopenThePageInANewGenerationOnceItsRulesAreIn) {
  struct Case {
    const char* name;
    // Has to move its setting away from the default value. Otherwise the settings applied would
    // equal the present ones, and a case that expects a rebuild would fail.
    void (*change)(BrowserSettings&);
    bool rebuilt;
  };
  const Case cases[] = {
      {"search engine", [](BrowserSettings& s) { s.searchEngine = sundrelane::web::SearchEngine::brave; }, false},
      {"link cleaning", [](BrowserSettings& s) { s.stripTrackingParameters = false; }, false},
      {"pop-ups", [](BrowserSettings& s) { s.blockPopups = false; }, false},
      {"appearance", [](BrowserSettings& s) { s.pageAppearance = sundrelane::web::PageAppearance::dark; }, false},
      {"sign-ins", [](BrowserSettings& s) { s.rememberSignIns = true; }, true},
      {"https only", [](BrowserSettings& s) { s.httpsOnly = false; }, true},
      {"javascript", [](BrowserSettings& s) { s.javaScript = false; }, true},
      {"trackers", [](BrowserSettings& s) { s.blockTrackers = false; }, true},
      {"darkening", [](BrowserSettings& s) { s.darkenLightPages = true; }, true},
  };
  for (const Case& c : cases) {
    Loaded page;
    // Tells the controller which page is showing. A new generation reopens the address reported
    // last, so without this there would be nothing to load again.
    page.controller.pageReported(QUrl("https://example.org/shown"), "Shown", false, 1, false, false);
    const int generation = page.controller.generation();
    BrowserSettings changed = page.controller.settings();
    c.change(changed);
    page.controller.apply(changed);
    EXPECT_EQ(page.controller.generation() != generation, c.rebuilt) << c.name;
    // The new generation installs its rules first and reopens the page after that, so the load
    // comes from the event loop and not from within apply.
    QTest::qWait(10);
    EXPECT_EQ(page.loads(), c.rebuilt ? std::vector<QString>{"https://example.org/shown"} : std::vector<QString>{})
        << c.name;
  }
}

TEST(WebControllerPage, WindowsMediaDownloadsAndFailuresAreToldInTheirSentences) {
  struct Case {
    const char* name;
    // Plays one report of the view. loadFailed takes the verdict as flags, while engineLoadFailed
    // takes the engine's numbers and must come to the same sentences: -3 is silent like a
    // cancelled load, and -107 is told like a missing secure connection.
    void (*act)(WebController&);
    // In the pop-up cases this decides whether the user is told, not whether the window opens.
    // With it off, the script's window is still not loaded, but no sentence appears. The second
    // argument of windowRequested is what sets a user's click apart from a script.
    bool blockPopups;
    std::optional<std::string> message;
    std::vector<QString> loads;
  };
  const Case cases[] = {
      {"a clicked link opens here", [](WebController& c) { c.windowRequested(QUrl("https://example.org/new"), true); },
       true, {}, {"https://example.org/new"}},
      {"a script's pop-up", [](WebController& c) { c.windowRequested(QUrl("https://ads.example.org/"), false); }, true,
       "A pop-up was blocked.", {}},
      {"a script's pop-up, quietly", [](WebController& c) { c.windowRequested(QUrl("https://ads.example.org/"), false); },
       false, {}, {}},
      {"camera", [](WebController& c) { c.mediaRefused(); }, true,
       "A site asked for your camera or microphone. Orvik’s browser always says no.", {}},
      {"a download", [](WebController& c) { c.downloadRefused(); }, true, "Downloads are switched off in Orvik’s browser.", {}},
      {"a cancelled load", [](WebController& c) { c.loadFailed(true, false, "Aborted"); }, true, {}, {}},
      {"no secure connection", [](WebController& c) { c.loadFailed(false, true, "SSL"); }, true,
       "That site does not offer a secure (https) connection, so it was not opened.", {}},
      {"any other failure", [](WebController& c) { c.loadFailed(false, false, "Host not found"); }, true,
       "The page could not be opened: Host not found", {}},
      // As the engine tells them: its error domain and network error number.
      {"a load the engine aborted", [](WebController& c) { c.engineLoadFailed(2, -3, "ERR_ABORTED"); }, true, {}, {}},
      {"a site speaking no TLS", [](WebController& c) { c.engineLoadFailed(2, -107, "ERR_SSL_PROTOCOL_ERROR"); }, true,
       "That site does not offer a secure (https) connection, so it was not opened.", {}},
      {"a name that does not resolve", [](WebController& c) { c.engineLoadFailed(6, -105, "Host not found"); }, true,
       "The page could not be opened: Host not found", {}},
  };
  for (const Case& c : cases) {
    BrowserSettings settings;
    settings.blockPopups = c.blockPopups;
    // The rules are already in when the action runs, so a clicked link loads at once and the
    // checks below need no wait.
    Loaded page(settings);
    c.act(page.controller);
    EXPECT_EQ(page.controller.message(), c.message) << c.name;
    EXPECT_EQ(page.loads(), c.loads) << c.name;
  }
}

// Each load has a minute: the limit of an earlier load, even of the same address, never cuts a later
// one short.
TEST(WebControllerLoading, ALoadStillGoingAfterAMinuteIsStoppedAndSaysSo) {
  using std::chrono::seconds;
  // One report of the view, at a time counted from the start of its case. The times in a case must
  // not go down, as the clock is moved forward by the difference between them.
  struct Report {
    seconds at;
    bool loading;
  };
  struct Case {
    const char* name;
    std::vector<Report> reports;
    // When the stop is due, or empty if the load ends in time. In the reload case the second load
    // starts at 50 and is stopped at 50 + 60 = 110. A limit left over from the first load would
    // have stopped it at 60.
    std::optional<seconds> stopped;
  };
  const Case cases[] = {
      {"a load that never ends", {{seconds(0), true}}, seconds(60)},
      {"a load that ends in time", {{seconds(0), true}, {seconds(10), false}}, std::nullopt},
      {"a reload of the same page has its own minute",
       {{seconds(0), true}, {seconds(10), false}, {seconds(50), true}},
       seconds(110)},
      {"a reload that ends in time", {{seconds(0), true}, {seconds(10), false}, {seconds(50), true}, {seconds(100), false}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto clock = std::make_shared<test::FakeTimers::Clock>();
    Loaded page;
    // Swapped in after the rules have been awaited in real time and before the first report, so
    // that the limit of each load below runs on the fake clock.
    page.controller.useTimers(std::make_unique<test::FakeTimers>(clock));
    std::optional<seconds> stopped;
    QObject::connect(&page.controller, &WebController::stopAsked, [&] {
      // Reads the clock while the stop is being asked for, which gives the moment the limit ran
      // out and not the end of the long jump below.
      stopped = std::chrono::duration_cast<seconds>(clock->now);
    });
    for (const Report& report : c.reports) {
      clock->advance(report.at - clock->now);
      page.controller.pageReported(QUrl("https://example.org/slow"), "Slow", report.loading, 0.5, false, false);
    }
    // Goes well past a minute after the last report of each case, so a limit that should have been
    // cancelled by the end of its load would fire here and be noticed.
    clock->advance(seconds(200));
    EXPECT_EQ(stopped, c.stopped);
    const std::optional<std::string> said =
        c.stopped ? std::optional<std::string>("The page could not be opened: The request timed out.") : std::nullopt;
    EXPECT_EQ(page.controller.message(), said);
  }
}

// requestDecision takes the state of the gate and the rules as arguments, so these cases need no
// controller and leave the process's gate alone.
TEST(WebControllerRequests, TrackersAreBlockedAndTheGateStopsEveryOutsideRequest) {
  const RuleMatcher trackers(sundrelane::web::parseRuleList(sundrelane::web::TrackerRules::json()));
  // Holds plain pointers, so the matcher above has to outlive it.
  const std::vector<const RuleMatcher*> rules{&trackers};
  // Taken from the built-in list itself, so the test still holds when the domains in that list
  // change.
  const QString tracker = QString::fromStdString(sundrelane::web::TrackerRules::domains().front());
  const QUrl page("https://news.example.org/story");
  struct Case {
    const char* name;
    QUrl url;
    bool gateClosed;
    // The cases with a closed gate run without rules, so that a block there can come from the gate
    // alone.
    bool withRules;
    // Blocking cookies is a milder answer than blocking: an image from cdn.other.org on a page of
    // news.example.org is still fetched, but without its cookies. An image from the page's own
    // host is simply allowed.
    RuleDecision decision;
  };
  const Case cases[] = {
      {"a tracker's script", QUrl("https://" + tracker + "/t.js"), false, true, RuleDecision::block},
      {"the trackers without rules", QUrl("https://" + tracker + "/t.js"), false, false, RuleDecision::allow},
      {"the page's own image", QUrl("https://news.example.org/a.png"), false, true, RuleDecision::allow},
      {"another site's image, without cookies", QUrl("https://cdn.other.org/a.png"), false, true,
       RuleDecision::blockCookies},
      {"any outside request while the gate blocks", QUrl("https://news.example.org/a.png"), true, false,
       RuleDecision::block},
      {"the loopback while the gate blocks", QUrl("http://127.0.0.1:9000/a.png"), true, false, RuleDecision::allow},
      {"a page's own data", QUrl("data:text/plain,hi"), true, false, RuleDecision::allow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(requestDecision(c.url, page, "Image", c.gateClosed, c.withRules ? rules : std::vector<const RuleMatcher*>{}),
              c.decision)
        << c.name;
  }
}

TEST(WebControllerPage, ThePageHidesTheRulesSelectorsAndRunsItsScriptsInOrder) {
  Loaded page;
  const std::string selector = sundrelane::web::TrackerRules::hiddenSelectors().front();
  EXPECT_NE(page.controller.hidingScript(QUrl("https://example.org/")).toStdString().find(selector), std::string::npos);
  BrowserSettings plain;
  // Turning tracker blocking off leaves neither a hiding script nor a page script, so a default
  // page has exactly what blocking adds.
  plain.blockTrackers = false;
  Loaded open(plain);
  EXPECT_TRUE(open.controller.hidingScript(QUrl("https://example.org/")).isEmpty());
  EXPECT_TRUE(open.controller.pageScripts().isEmpty());
  BrowserSettings both;
  both.darkenLightPages = true;
  Loaded darkened(both);
  // Darkening puts its script in front, so the one a default page has first moves to second place.
  // The size is asserted because the next line reads index 1.
  ASSERT_EQ(darkened.controller.pageScripts().size(), 2);
  EXPECT_EQ(darkened.controller.pageScripts().at(1), page.controller.pageScripts().at(0));
}

TEST(WebControllerPage, PageTextIsCutToItsLimitAndAnythingButTextIsNone) {
  struct Case {
    const char* name;
    QVariant answer;
    // Counts characters as a reader sees them. An e followed by a combining accent is two code
    // points but one character, so a limit of 2 keeps four code points and never parts a letter
    // from its accent.
    int limit;
    std::string text;
  };
  const Case cases[] = {
      {"cut", QString("Fjord lines"), 5, "Fjord"},
      {"accents count once", QString::fromUtf8("e\u0301e\u0301e\u0301x"), 2, "e\u0301e\u0301"},
      {"shorter than the limit", QString("Fjord"), 60000, "Fjord"},
      {"no text", QVariant(4), 10, ""},
      {"a failed script", QVariant(), 10, ""},
  };
  for (const Case& c : cases) {
    Loaded page;
    // The token given with the question has to come back with the answer, so that it reaches the
    // read that is waiting for it. The connection is queued so that the answer arrives from the
    // event loop, after pageText has begun to wait, and not in the middle of the signal.
    QObject::connect(&page.controller, &WebController::textAsked, &page.controller,
                     [&](int token, const QString&) { page.controller.textArrived(token, c.answer); }, Qt::QueuedConnection);
    // Optional, so that a read which ended with an empty text can be told from one that has not
    // ended yet.
    std::optional<std::string> text;
    auto reading = [&]() -> QCoro::Task<> { text = co_await page.controller.pageText(c.limit); }();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.has_value(); })) << c.name;
    EXPECT_EQ(*text, c.text) << c.name;
  }
  // Nothing is connected to textAsked here, so no answer will come. The read must still end, with
  // an empty text, and not leave its caller waiting.
  WebController unseen(BrowserSettings{}, nullptr);
  std::optional<std::string> none;
  auto reading = [&]() -> QCoro::Task<> { none = co_await unseen.pageText(10); }();
  ASSERT_TRUE(QTest::qWaitFor([&] { return none.has_value(); }));
  EXPECT_EQ(*none, "");
}

// Whether sign-ins are remembered or not, the page starts afresh in a new profile: the engine cannot empty
// a profile of everything a site stored.
TEST(WebControllerData, ClearingStartsThePageAfreshAndSaysSoWhenDone) {
  struct Case {
    const char* name;
    bool rememberSignIns;
  };
  const Case cases[] = {{"off the record", false}, {"sign-ins remembered", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrowserSettings settings;
    settings.rememberSignIns = c.rememberSignIns;
    Loaded page(settings);
    page.controller.pageReported(QUrl("https://example.org/shown"), "Shown", false, 1, false, false);
    const int generation = page.controller.generation();
    bool done = false;
    auto clearing = [&]() -> QCoro::Task<> {
      co_await page.controller.clearBrowsingData();
      done = true;
    }();
    // The checks below run without any further wait, so by the time clearing is done the new
    // generation, the reopened page and the sentence must all be in place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    EXPECT_NE(page.controller.generation(), generation);
    // A new page has opened the one shown, and the sentence came after.
    EXPECT_EQ(page.loads(), std::vector<QString>{"https://example.org/shown"});
    EXPECT_EQ(page.controller.message(), "Browsing data cleared.");
  }
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the text is on disk when the function returns. The folder has to exist already.
void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Small filter lists in a folder of their own, and a store for their compiled parts.
struct FilterLists {
  // The lists lie in the folder itself and the compiled parts in a folder below it, so the lists
  // are not counted among the store's files. The .promo rule is the mark the tests look for in the
  // hiding script to tell whether these lists are in use.
  FilterLists() {
    std::filesystem::create_directories(source.store);
    writeText(source.lists / "easylist.txt", "[Adblock Plus 2.0]\n! Version: 7\n||ads.example.com^\nexample.org##.promo\n");
    writeText(source.lists / "easyprivacy.txt", "[Adblock Plus 2.0]\n! Version: 3\n||track.example.net^$third-party\n");
  }
  // Each compiled file with the time it was last written. Two equal results mean that no file was
  // added or removed in between, and that none was written again at a later time.
  std::map<std::string, std::filesystem::file_time_type> storeFiles() const {
    std::map<std::string, std::filesystem::file_time_type> files;
    for (const auto& entry : std::filesystem::directory_iterator(source.store))
      files[entry.path().filename().string()] = entry.last_write_time();
    return files;
  }
  // Must stay declared before source, whose two paths are made from it.
  orvik::test::TempDir folder;
  EasyListSource source{folder.path(), folder.path() / "store"};
};

TEST(WebControllerRules, TheFilterListsFollowTheBuiltInListAndAreCompiledOnceForLaterRuns) {
  FilterLists lists;
  const sundrelane::web::RuleListStore store(lists.source.store);
  // An entry that belongs to the filter lists but not to their present version, so preparing them
  // has to remove it. The built-in list's entry below is not a part of the filter lists and has to
  // survive the same cleaning.
  store.compile("orvik-easylist-ads-1-1-c1-old", "[]");  // of an older version of the lists
  store.compile("orvik-trackers-v1", "[]");
  const QUrl page("https://example.org/");
  {
    WebController controller(BrowserSettings{}, nullptr);
    // Given before the event loop runs, so that the controller's first installation of rules
    // already finds the lists.
    controller.useEasyList(lists.source);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.easyListReady(); }, 20000));
    EXPECT_NE(controller.hidingScript(page).indexOf(".promo"), -1);
    EXPECT_EQ(controller.message(), std::nullopt);
  }
  // The expected content of the store is the parts of the present lists and the built-in entry. It
  // is sorted to match the order in which the store names them, and the old entry is missing from
  // it on purpose.
  std::vector<std::string> kept = sundrelane::web::EasyListBundle::identifiers(lists.source.lists);
  kept.push_back("orvik-trackers-v1");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(store.identifiers(), kept);

  // A later run finds every part and compiles nothing.
  const auto compiled = lists.storeFiles();
  // A second controller on the same store plays the next run of the program; the first one is gone
  // by now.
  WebController later(BrowserSettings{}, nullptr);
  later.useEasyList(lists.source);
  ASSERT_TRUE(QTest::qWaitFor([&] { return later.easyListReady(); }, 20000));
  EXPECT_NE(later.hidingScript(page).indexOf(".promo"), -1);
  EXPECT_EQ(lists.storeFiles(), compiled);
}

TEST(WebControllerRules, FilterListsThatCannotBePreparedLeaveTheBuiltInListAndSaySo) {
  FilterLists lists;
  // A plain file where a folder is needed makes the store impossible to create, whatever rights
  // the tests run with.
  writeText(lists.folder.path() / "not-a-folder", "");
  EasyListSource unwritable = lists.source;
  unwritable.store = lists.folder.path() / "not-a-folder" / "store";
  const std::string selector = sundrelane::web::TrackerRules::hiddenSelectors().front();
  {
    WebController controller(BrowserSettings{}, nullptr);
    controller.useEasyList(unwritable);
    // Waits for the sentence and not for the lists, which never become ready here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.message().has_value(); }, 20000));
    EXPECT_EQ(controller.message(), "Orvik could not prepare EasyList, so it is using its small built-in blocking list only.");
    EXPECT_FALSE(controller.easyListReady());
    // The failure costs the filter lists alone: the built-in rules are in, and their selectors are
    // still hidden.
    EXPECT_TRUE(controller.rulesInstalled());
    EXPECT_NE(controller.hidingScript(QUrl("https://example.org/")).toStdString().find(selector), std::string::npos);
  }
  // The failure is not kept: once the folder can be written, the next installation prepares the lists.
  std::filesystem::remove(lists.folder.path() / "not-a-folder");
  std::filesystem::create_directories(unwritable.store);
  // A new controller, as the first has already made its attempt. It must succeed without a
  // message, which shows that nothing left in the store or the process marks the lists as failed.
  WebController later(BrowserSettings{}, nullptr);
  later.useEasyList(unwritable);
  EXPECT_TRUE(QTest::qWaitFor([&] { return later.easyListReady(); }, 20000));
  EXPECT_EQ(later.message(), std::nullopt);
}

// The two lists are used together or not at all. With easyprivacy.txt gone, the .promo rule of the
// remaining easylist.txt must not be applied either.
TEST(WebControllerRules, WithoutTrackerBlockingOrWithAListMissingNoFilterListIsAdded) {
  struct Case {
    const char* name;
    bool blockTrackers;
    bool privacyList;
  };
  const Case cases[] = {{"tracker blocking off", false, true}, {"a list missing", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterLists lists;
    if (!c.privacyList) std::filesystem::remove(lists.source.lists / "easyprivacy.txt");
    BrowserSettings settings;
    settings.blockTrackers = c.blockTrackers;
    Loaded page(settings);
    page.controller.useEasyList(lists.source);
    // The rules were installed while the page was being made, before the lists were known.
    // Changing a setting that needs a new view brings on another installation, the first that
    // could use them.
    page.controller.apply([&] {
      BrowserSettings rebuilt = settings;
      rebuilt.javaScript = false;  // a new generation, whose installation reads the lists
      return rebuilt;
    }());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.controller.rulesInstalled(); }));
    // Skipping the lists gives no signal to wait for, so this leaves time for a preparation begun
    // by mistake to show itself in the store or in the hiding script.
    QTest::qWait(50);
    EXPECT_FALSE(page.controller.easyListReady());
    EXPECT_TRUE(lists.storeFiles().empty());
    EXPECT_EQ(page.controller.hidingScript(QUrl("https://example.org/")).indexOf(".promo"), -1);
  }
}

}  // namespace web_controller_tests
