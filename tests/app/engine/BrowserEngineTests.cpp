// The browser on the real web engine, on a virtual X server, against a loopback server that also answers
// for every other host name (the engine is told to resolve them all to 127.0.0.1). One window and one
// controller serve every test, as the app has one for its whole run.
#include <gtest/gtest.h>
#include <QCoroTask>
#include <QGuiApplication>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/NetworkGate.hpp"
#include "Rules/TrackerRules.hpp"
#include "support/EngineBrowser.hpp"
#include "support/TestHttpServer.hpp"

namespace browser_engine_tests {

using namespace orvik;
using orvik::test::Request;
using orvik::test::Response;
using orvik::test::TestHttpServer;
using sundrelane::NetworkGate;
using sundrelane::VPNStatus;
using sundrelane::web::BrowserSettings;
using orvik::test::arrived;
using orvik::test::Browser;
using orvik::test::countPath;

// Drives one browser controller through real page loads and judges each outcome from two sides:
// what the controller reports (title, address, message, page text) and which requests the test's
// own loopback server recorded. The browser lives from main's start to its end, so profile,
// settings and the last page carry over between tests. A test therefore changes shared state
// through a guard object that puts it back. Loads finish later, while the event loop turns, so a
// check comes after a wait, and a check that nothing arrived needs a sign that something else did.
Browser* browser = nullptr;

// Taken from the rule list itself, so the test follows the list when it changes. The list must not
// be empty, since front() needs an element.
std::string tracker() { return sundrelane::web::TrackerRules::domains().front(); }

// The body goes in unescaped, so scripts in it run. The title starts as "T", which lets a test
// tell from a different title that its script got as far as setting one.
std::string html(const std::string& body) {
  return "<!doctype html><html><head><title>T</title></head><body>" + body + "</body></html>";
}

// Only hands over the address. The page is not there on return, so callers wait for it before they
// check.
void load(const std::string& url) { browser->controller().load(QUrl(QString::fromStdString(url))); }

// The kill switch on for one test.
struct ClosedGate {
  // The gate is shared by the whole process. Undoing this in the destructor matters because a
  // failed ASSERT returns early, and a gate left closed would reach into later tests.
  ClosedGate() { NetworkGate::shared().configure(true, VPNStatus::notConnected); }
  ~ClosedGate() { NetworkGate::shared().configure(false, VPNStatus::unknown); }
};

// Settings for one test, back to the defaults after it.
struct Settings {
  // Starts from the defaults, not from the settings in force, so guards do not add up. Keep the
  // guard in a named variable: a temporary would put the defaults back at the end of its own
  // statement.
  explicit Settings(void (*change)(BrowserSettings&)) {
    BrowserSettings settings;
    change(settings);
    browser->controller().apply(settings);
  }
  ~Settings() { browser->controller().apply(BrowserSettings{}); }
};

TEST(BrowserEngine, TrackersAreBlockedAndHiddenSelectorsHideBeforeThePageShows) {
  TestHttpServer server;
  const std::string port = std::to_string(server.port());
  server.route("GET", "/page",
               Response::text(html("<p>Visible words</p><div class=\"promo\">Hidden promo</div><img src=\"http://" +
                                   tracker() + ":" + port + "/pixel.gif\"><img src=\"/own.gif\">"),
                              "text/html"));
  // A page loaded before the list is ready could show the promo or fetch the pixel although the
  // rules themselves work.
  ASSERT_TRUE(QTest::qWaitFor([] { return browser->controller().easyListReady(); }, 20000));
  load(server.baseURL() + "/page");
  ASSERT_TRUE(browser->shows(server, "/page"));
  ASSERT_TRUE(arrived(server, "/own.gif"));
  const std::string text = browser->pageText();
  EXPECT_NE(text.find("Visible words"), std::string::npos);
  EXPECT_EQ(text.find("Hidden promo"), std::string::npos);
  // The tracker's name leads to this same server and port, so an unblocked request would be
  // counted here. Neither image has a route, yet /own.gif is counted once, which shows that
  // unrouted requests are recorded and that the page was fetching images.
  EXPECT_EQ(countPath(server, "/pixel.gif"), 0u);
  EXPECT_EQ(countPath(server, "/own.gif"), 1u);
}

TEST(BrowserEngine, PopUpsDownloadsAndTheCameraAreRefusedAndDialogsAnsweredAtOnce) {
  TestHttpServer server;
  server.route("GET", "/popup", Response::text(html("<script>window.open('/opened')</script>"), "text/html"));
  server.route("GET", "/file", Response::text("bytes", "application/octet-stream").with("Content-Disposition", "Attachment; filename=a.bin"));
  server.route("GET", "/media",
               Response::text(html("<script>navigator.mediaDevices.getUserMedia({audio: true}).catch(() => {})</script>"),
                              "text/html"));
  server.route("GET", "/dialogs",
               Response::text(html("<script>alert('a'); document.title = (confirm('c') ? 'yes' : 'no') + "
                                   "(prompt('p') === null ? '-none' : '-text')</script>"),
                              "text/html"));
  struct Case {
    const char* name;
    const char* path;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"a pop-up from script", "/popup", "A pop-up was blocked."},
      {"a download", "/file", "Downloads are switched off in Orvik’s browser."},
      {"the microphone", "/media", "A site asked for your camera or microphone. Orvik’s browser always says no."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a message left by an earlier load could be taken for this one's.
    browser->controller().clearMessage();
    load(server.baseURL() + c.path);
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->controller().message() == c.message; }, 20000))
        << browser->controller().message().value_or("(none)");
  }
  // The message alone would not prove that the new window's address was never fetched.
  EXPECT_EQ(countPath(server, "/opened"), 0u);

  browser->controller().clearMessage();
  load(server.baseURL() + "/dialogs");
  ASSERT_TRUE(browser->shows(server, "/dialogs"));
  // The script reaches the title only after all three dialogs have returned. A refused confirm
  // gives "no" and a dismissed prompt gives null, hence "-none", together "no-none".
  EXPECT_TRUE(QTest::qWaitFor([] { return browser->controller().qmlTitle() == "no-none"; }, 10000))
      << browser->controller().qmlTitle().toStdString();
  EXPECT_EQ(browser->controller().message(), std::nullopt);
}

TEST(BrowserEngine, ALinkToANewWindowOpensHere) {
  TestHttpServer server;
  server.route("GET", "/links",
               Response::text(html("<a href=\"/linked\" target=\"_blank\" style=\"display:block;width:600px;"
                                   "height:400px\">open</a>"),
                              "text/html"));
  server.route("GET", "/linked", Response::text(html("<p>Linked</p>"), "text/html"));
  load(server.baseURL() + "/links");
  ASSERT_TRUE(browser->shows(server, "/links"));
  // The link is a block of 600 by 400 at the top left of the page, so this point lies well inside
  // it. A real click is a user's gesture, unlike the window.open from script that is refused
  // above.
  QTest::mouseClick(&browser->window(), Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_TRUE(browser->shows(server, "/linked"));
}

TEST(BrowserEngine, AddressesLoseTrackingPartsAndPlainAddressesGoSecure) {
  TestHttpServer server;
  // Matching without the query lets the page load whether or not the address was trimmed, so the
  // recorded target decides the test.
  server.route("GET", "/page", Response::text(html("<p>Page</p>"), "text/html"), TestHttpServer::Match::ignoringQuery);
  load(server.baseURL() + "/page?utm_source=news&id=4");
  ASSERT_TRUE(browser->shows(server, "/page"));
  ASSERT_FALSE(server.requests().empty());
  // The first request is the one that counts: had the full address gone out and been corrected
  // afterwards, it would stand here.
  EXPECT_EQ(server.requests().front().target, "/page?id=4");

  // A named host is asked over https only: the view goes to the secure address, and the plain server never
  // reads a request for the plain one.
  const std::string plain = "http://site.test:" + std::to_string(server.port()) + "/plain";
  load(plain);
  EXPECT_TRUE(QTest::qWaitFor([] { return browser->controller().qmlUrl().scheme() == "https"; }, 20000));
  EXPECT_EQ(browser->controller().qmlUrl().path(), QStringLiteral("/plain"));
  // The server speaks plain HTTP, so the secure load cannot complete. The test waits for the
  // address alone and then ends the load.
  browser->controller().stop();
  EXPECT_EQ(countPath(server, "/plain"), 0u);
}

TEST(BrowserEngine, TheKillSwitchStopsThePageAndEveryLaterRequest) {
  // With the default settings a named host is moved to https, and this server could not answer
  // there.
  const Settings plain([](BrowserSettings& s) { s.httpsOnly = false; });
  TestHttpServer server;
  server.route("GET", "/ticking", Response::text(html("<script>setInterval(() => fetch('/tick'), 40)</script>"), "text/html"));
  server.route("GET", "/tick", Response::text("tick"));
  load("http://site.test:" + std::to_string(server.port()) + "/ticking");
  ASSERT_TRUE(browser->shows(server, "/ticking"));
  // Two ticks show that the timer is repeating, so a later standstill means something.
  ASSERT_TRUE(QTest::qWaitFor([&] { return countPath(server, "/tick") >= 2; }, 20000));
  const ClosedGate closed;
  browser->controller().stop();
  QTest::qWait(200);  // a request already on its way may still land
  const std::size_t ticks = countPath(server, "/tick");
  // At one tick each 40 ms, this wait has room for about fifteen more, so an unchanged count is no
  // accident of timing.
  QTest::qWait(600);
  EXPECT_EQ(countPath(server, "/tick"), ticks);
}

// A page that shows in its title what the site stored on an earlier visit, once it has stored something: a
// title seen means the word is stored.
const char* const storingPage =
    "<script>const before = localStorage.getItem('k'); localStorage.setItem('k', 'kept');"
    " document.title = before || 'nothing'</script>";

// A title already showing passes at once, so wait for a word that differs from the previous
// page's, as "kept" after "nothing".
bool titled(const QString& title) {
  return QTest::qWaitFor([&] { return browser->controller().qmlTitle() == title; }, 10000);
}

// Returns once the clearing is done, or fails after twenty seconds. The ASSERT leaves only this
// helper, and the calling test goes on with its next line.
void clearData() {
  bool cleared = false;
  auto clearing = [&]() -> QCoro::Task<> {
    co_await browser->controller().clearBrowsingData();
    cleared = true;
  }();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cleared; }, 20000));
}

// Asks the controller for its profile at each call, so the path follows a change of profile.
std::filesystem::path storedFolder() {
  return browser->controller().profile()->property("persistentStoragePath").toString().toStdString();
}

TEST(BrowserEngine, ClearingDataForgetsCookiesAndSettingsChangedWhileALoadWaitsOpenItOnce) {
  TestHttpServer server;
  server.route("GET", "/cookie", Response::text(html("<p>Cookie</p>"), "text/html").with("Set-Cookie", "seen=1; Path=/"));
  load(server.baseURL() + "/cookie");
  ASSERT_TRUE(browser->shows(server, "/cookie"));
  browser->controller().reload();
  ASSERT_TRUE(browser->shows(server, "/cookie", 2));
  EXPECT_EQ(server.requests().back().header("cookie"), "seen=1");

  clearData();
  ASSERT_TRUE(browser->shows(server, "/cookie", 3));  // the page opened again in the new profile
  // The second answer set the cookie again, so its absence here comes from the clearing.
  EXPECT_EQ(server.requests().back().header("cookie"), std::nullopt);

  // New settings, then an address at once: it waits for the new view's rules and opens there once.
  server.route("GET", "/waited", Response::text(html("<p>Waited</p>"), "text/html"));
  const Settings noScripts([](BrowserSettings& s) { s.javaScript = false; });
  load(server.baseURL() + "/waited");
  // Either state is right, depending on whether the new view's rules were in before this line ran.
  EXPECT_TRUE(browser->controller().pending().has_value() || browser->controller().rulesInstalled());
  ASSERT_TRUE(browser->shows(server, "/waited"));
  // A second request would mean the address was opened in more than one view.
  EXPECT_EQ(countPath(server, "/waited"), 1u);
}

TEST(BrowserEngine, RememberedSignInsOutliveANewViewAndForgettingThemClearsThem) {
  TestHttpServer server;
  // Max-Age makes this a persistent cookie; without it, it would be a session cookie, which is not
  // meant to outlive its session.
  server.route("GET", "/cookie", Response::text(html("<p>Cookie</p>"), "text/html").with("Set-Cookie", "kept=1; Max-Age=600; Path=/"));
  server.route("GET", "/again", Response::text(html(storingPage), "text/html").with("Set-Cookie", "again=1; Max-Age=600; Path=/"));
  const Settings remembered([](BrowserSettings& s) { s.rememberSignIns = true; });
  load(server.baseURL() + "/cookie");
  ASSERT_TRUE(browser->shows(server, "/cookie"));
  // Another setting gives a new view on the same stored profile: the sign-in is still there.
  BrowserSettings noScripts;
  // These settings start from the defaults, so remembering must be set again. Left off, applying
  // them would forget the sign-in, as the next step shows.
  noScripts.rememberSignIns = true;
  noScripts.javaScript = false;
  browser->controller().apply(noScripts);
  ASSERT_TRUE(browser->shows(server, "/cookie", 2));
  EXPECT_EQ(server.requests().back().header("cookie"), "kept=1");
  // Forgetting sign-ins forgets the stored one.
  BrowserSettings forget;
  browser->controller().apply(forget);
  ASSERT_TRUE(browser->shows(server, "/cookie", 3));
  EXPECT_EQ(server.requests().back().header("cookie"), std::nullopt);
  BrowserSettings rememberedAgain;
  rememberedAgain.rememberSignIns = true;
  browser->controller().apply(rememberedAgain);
  ASSERT_TRUE(browser->shows(server, "/cookie", 4));
  // The third answer set the cookie while nothing was remembered. Its absence now shows that the
  // stored profile was emptied and that the cookie did not pass into it.
  EXPECT_EQ(server.requests().back().header("cookie"), std::nullopt);

  // Remembered again, the stored profile keeps what it is given, in memory and on disk.
  load(server.baseURL() + "/again");
  ASSERT_TRUE(browser->shows(server, "/again"));
  ASSERT_TRUE(titled("nothing"));
  EXPECT_TRUE(QTest::qWaitFor([] { return std::filesystem::exists(storedFolder() / "Local Storage"); }, 10000))
      << storedFolder();
  browser->controller().apply(noScripts);
  ASSERT_TRUE(browser->shows(server, "/again", 2));
  // "kept" came with the fourth answer to /cookie, "again" with the first to /again. Both have the
  // same path, so the older one is sent first.
  EXPECT_EQ(server.requests().back().header("cookie"), "kept=1; again=1");
}

TEST(BrowserEngine, ClearingRememberedDataForgetsCookiesAndWhatSitesStored) {
  TestHttpServer server;
  server.route("GET", "/stored", Response::text(html(storingPage), "text/html").with("Set-Cookie", "kept=1; Max-Age=600; Path=/"));
  const Settings remembered([](BrowserSettings& s) { s.rememberSignIns = true; });
  load(server.baseURL() + "/stored");
  ASSERT_TRUE(browser->shows(server, "/stored"));
  ASSERT_TRUE(titled("nothing"));  // the page has stored its word before it is loaded again
  browser->controller().reload();
  ASSERT_TRUE(browser->shows(server, "/stored", 2));
  ASSERT_TRUE(titled("kept"));
  ASSERT_EQ(server.requests().back().header("cookie"), "kept=1");

  clearData();
  ASSERT_TRUE(browser->shows(server, "/stored", 3));  // the page opened again, in a profile started afresh
  EXPECT_EQ(server.requests().back().header("cookie"), std::nullopt);
  // The title was "kept" before the clearing, so "nothing" can only come from the reopened page
  // finding its storage empty.
  EXPECT_TRUE(titled("nothing")) << browser->controller().qmlTitle().toStdString();
  EXPECT_EQ(browser->controller().message(), "Browsing data cleared.");
}

}  // namespace browser_engine_tests

int main(int argc, char** argv) {
  // Set before the application object is made, because Qt picks its platform plugin then. It
  // replaces a value from the environment.
  qputenv("QT_QPA_PLATFORM", "xcb");
  orvik::test::prepareEngine();
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // Made after the application object, which windows need, and deleted before that object goes at
  // the end of main. The result is held meanwhile so that the browser can go first.
  browser_engine_tests::browser = new browser_engine_tests::Browser;
  const int result = RUN_ALL_TESTS();
  delete browser_engine_tests::browser;
  return result;
}
