// The browser on the real web engine, on a virtual X server, against a loopback server that also answers
// for every other host name (the engine is told to resolve them all to 127.0.0.1). One window and one
// controller serve every test, as the app has one for its whole run.
#include <gtest/gtest.h>
#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Browser/WebController.hpp"
#include "Platform/NetworkGate.hpp"
#include "Rules/TrackerRules.hpp"
#include "support/TempDir.hpp"
#include "support/TestHttpServer.hpp"

namespace browser_engine_tests {

using namespace orvik;
using namespace std::chrono_literals;
using orvik::test::Request;
using orvik::test::Response;
using orvik::test::TestHttpServer;
using sundrelane::NetworkGate;
using sundrelane::VPNStatus;
using sundrelane::web::BrowserSettings;

constexpr auto kWait = 20s;

// The browser under test: the controller with the engine's profiles, and its view in a window, made
// afresh for each generation as the browser page does.
class Browser {
 public:
  Browser() {
    std::filesystem::create_directories(lists_.path() / "store");
    std::ofstream(lists_.path() / "easylist.txt") << "[Adblock Plus 2.0]\n! Version: 1\n##.promo\n";
    std::ofstream(lists_.path() / "easyprivacy.txt") << "[Adblock Plus 2.0]\n! Version: 1\n";
    controller_ = std::make_unique<WebController>(BrowserSettings{}, &makeEngineProfile);
    controller_->useEasyList({lists_.path(), lists_.path() / "store"});
    window_.resize(800, 600);
    window_.show();
    QObject::connect(controller_.get(), &WebController::generationChanged, &window_, [this] { makeView(); });
    makeView();
  }
  ~Browser() {
    dropView();
    controller_.reset();
  }

  WebController& controller() { return *controller_; }
  QQuickWindow& window() { return window_; }

  // Waits until `server` has been asked for `path` `count` times and the view shows it, loaded. (The
  // server's own waits would hold the event loop the engine's navigation runs on.)
  bool shows(const TestHttpServer& server, const std::string& path, std::size_t count = 1);

  std::string pageText() {
    std::optional<std::string> text;
    auto reading = [&]() -> QCoro::Task<> { text = co_await controller_->pageText(1000); }();
    if (!QTest::qWaitFor([&] { return text.has_value(); }, 10000)) return "(no answer)";
    return *text;
  }

 private:
  void dropView() {
    if (!view_) return;
    view_->setParentItem(nullptr);
    delete view_;
    view_ = nullptr;
    // The engine lets go of a page on later turns; its profile must outlive that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  void makeView() {
    dropView();
    QQmlComponent component(&engine_, QUrl(QStringLiteral("qrc:/qt/qml/Orvik/Browser/BrowserWebView.qml")));
    QObject* made = component.createWithInitialProperties({{"controller", QVariant::fromValue(controller_.get())}});
    view_ = qobject_cast<QQuickItem*>(made);
    ASSERT_NE(view_, nullptr) << component.errorString().toStdString();
    view_->setParentItem(window_.contentItem());
    view_->setSize(window_.size());
  }

  orvik::test::TempDir lists_;
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<WebController> controller_;
  QQuickItem* view_ = nullptr;
};

Browser* browser = nullptr;

std::size_t countPath(const TestHttpServer& server, const std::string& path) {
  const auto requests = server.requests();
  return static_cast<std::size_t>(
      std::count_if(requests.begin(), requests.end(), [&](const Request& r) { return r.path() == path; }));
}

// Waits until `server` has been asked for `path` `count` times, turning the event loop meanwhile.
bool arrived(const TestHttpServer& server, const std::string& path, std::size_t count = 1) {
  return QTest::qWaitFor([&] { return countPath(server, path) >= count; },
                         std::chrono::duration_cast<std::chrono::milliseconds>(kWait).count());
}

bool Browser::shows(const TestHttpServer& server, const std::string& path, std::size_t count) {
  return arrived(server, path, count) &&
         QTest::qWaitFor(
             [&] {
               return !controller_->isLoading() && controller_->url() &&
                      QUrl(QString::fromStdString(*controller_->url())).path().toStdString() == path;
             },
             std::chrono::duration_cast<std::chrono::milliseconds>(kWait).count());
}

std::string tracker() { return sundrelane::web::TrackerRules::domains().front(); }

std::string html(const std::string& body) { return "<!doctype html><html><head><title>T</title></head><body>" + body + "</body></html>"; }


void load(const std::string& url) { browser->controller().load(QUrl(QString::fromStdString(url))); }

// The kill switch on for one test.
struct ClosedGate {
  ClosedGate() { NetworkGate::shared().configure(true, VPNStatus::notConnected); }
  ~ClosedGate() { NetworkGate::shared().configure(false, VPNStatus::unknown); }
};

// Settings for one test, back to the defaults after it.
struct Settings {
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
  ASSERT_TRUE(QTest::qWaitFor([] { return browser->controller().easyListReady(); }, 20000));
  load(server.baseURL() + "/page");
  ASSERT_TRUE(browser->shows(server, "/page"));
  ASSERT_TRUE(arrived(server, "/own.gif"));
  const std::string text = browser->pageText();
  EXPECT_NE(text.find("Visible words"), std::string::npos);
  EXPECT_EQ(text.find("Hidden promo"), std::string::npos);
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
    browser->controller().clearMessage();
    load(server.baseURL() + c.path);
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->controller().message() == c.message; }, 20000))
        << browser->controller().message().value_or("(none)");
  }
  EXPECT_EQ(countPath(server, "/opened"), 0u);

  browser->controller().clearMessage();
  load(server.baseURL() + "/dialogs");
  ASSERT_TRUE(browser->shows(server, "/dialogs"));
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
  QTest::mouseClick(&browser->window(), Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_TRUE(browser->shows(server, "/linked"));
}

TEST(BrowserEngine, AddressesLoseTrackingPartsAndPlainAddressesGoSecure) {
  TestHttpServer server;
  server.route("GET", "/page", Response::text(html("<p>Page</p>"), "text/html"), TestHttpServer::Match::ignoringQuery);
  load(server.baseURL() + "/page?utm_source=news&id=4");
  ASSERT_TRUE(browser->shows(server, "/page"));
  ASSERT_FALSE(server.requests().empty());
  EXPECT_EQ(server.requests().front().target, "/page?id=4");

  // A named host is asked over https only: the view goes to the secure address, and the plain server never
  // reads a request for the plain one.
  const std::string plain = "http://site.test:" + std::to_string(server.port()) + "/plain";
  load(plain);
  EXPECT_TRUE(QTest::qWaitFor([] { return browser->controller().qmlUrl().scheme() == "https"; }, 20000));
  EXPECT_EQ(browser->controller().qmlUrl().path(), QStringLiteral("/plain"));
  browser->controller().stop();
  EXPECT_EQ(countPath(server, "/plain"), 0u);
}

TEST(BrowserEngine, TheKillSwitchStopsThePageAndEveryLaterRequest) {
  const Settings plain([](BrowserSettings& s) { s.httpsOnly = false; });
  TestHttpServer server;
  server.route("GET", "/ticking", Response::text(html("<script>setInterval(() => fetch('/tick'), 40)</script>"), "text/html"));
  server.route("GET", "/tick", Response::text("tick"));
  load("http://site.test:" + std::to_string(server.port()) + "/ticking");
  ASSERT_TRUE(browser->shows(server, "/ticking"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return countPath(server, "/tick") >= 2; }, 20000));
  const ClosedGate closed;
  browser->controller().stop();
  QTest::qWait(200);  // a request already on its way may still land
  const std::size_t ticks = countPath(server, "/tick");
  QTest::qWait(600);
  EXPECT_EQ(countPath(server, "/tick"), ticks);
}

TEST(BrowserEngine, ClearingDataForgetsCookiesAndSettingsChangedWhileALoadWaitsOpenItOnce) {
  TestHttpServer server;
  server.route("GET", "/cookie", Response::text(html("<p>Cookie</p>"), "text/html").with("Set-Cookie", "seen=1; Path=/"));
  load(server.baseURL() + "/cookie");
  ASSERT_TRUE(browser->shows(server, "/cookie"));
  browser->controller().reload();
  ASSERT_TRUE(browser->shows(server, "/cookie", 2));
  EXPECT_EQ(server.requests().back().header("cookie"), "seen=1");

  bool cleared = false;
  auto clearing = [&]() -> QCoro::Task<> {
    co_await browser->controller().clearBrowsingData();
    cleared = true;
  }();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cleared; }, 20000));
  ASSERT_TRUE(browser->shows(server, "/cookie", 3));  // the page opened again in the new profile
  EXPECT_EQ(server.requests().back().header("cookie"), std::nullopt);

  // New settings, then an address at once: it waits for the new view's rules and opens there once.
  server.route("GET", "/waited", Response::text(html("<p>Waited</p>"), "text/html"));
  const Settings noScripts([](BrowserSettings& s) { s.javaScript = false; });
  load(server.baseURL() + "/waited");
  EXPECT_TRUE(browser->controller().pending().has_value() || browser->controller().rulesInstalled());
  ASSERT_TRUE(browser->shows(server, "/waited"));
  EXPECT_EQ(countPath(server, "/waited"), 1u);
}

}  // namespace browser_engine_tests

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  // Every host name is this computer; the engine's own sandbox needs privileges a test run lacks.
  // A fake camera and microphone, so that a page's request for them reaches the browser.
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          "--no-sandbox --host-resolver-rules=\"MAP * 127.0.0.1\" --use-fake-device-for-media-stream");
  orvik::initializeWebEngine();
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  browser_engine_tests::browser = new browser_engine_tests::Browser;
  const int result = RUN_ALL_TESTS();
  delete browser_engine_tests::browser;
  return result;
}
