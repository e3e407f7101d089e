#pragma once

// The browser on the real web engine, for tests and benchmarks on a virtual X server: the controller with
// the engine's profiles and its view in a window, made afresh for each generation as the browser page does.
// Every host name is this computer (the engine resolves them all to 127.0.0.1), so loopback servers
// answer for sites and trackers alike. Main thread only.
#include <QCoroTask>
#include <QCoreApplication>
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

#include "Browser/WebController.hpp"
#include "support/TempDir.hpp"
#include "support/TestHttpServer.hpp"

namespace orvik::test {

inline constexpr std::chrono::milliseconds kWait{20000};

// Readies the engine for a test program; call before the QGuiApplication is made. The engine's own
// sandbox needs privileges a test run lacks; a fake camera and microphone let a page's request for them
// reach the browser.
inline void prepareEngine() {
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          "--no-sandbox --host-resolver-rules=\"MAP * 127.0.0.1\" --use-fake-device-for-media-stream");
  orvik::initializeWebEngine();
}

inline std::size_t countPath(const TestHttpServer& server, const std::string& path) {
  const auto requests = server.requests();
  return static_cast<std::size_t>(
      std::count_if(requests.begin(), requests.end(), [&](const Request& r) { return r.path() == path; }));
}

// Waits until `server` has been asked for `path` `count` times, turning the event loop meanwhile (the
// server's own waits would hold the loop the engine's navigation runs on).
inline bool arrived(const TestHttpServer& server, const std::string& path, std::size_t count = 1) {
  return QTest::qWaitFor([&] { return countPath(server, path) >= count; }, static_cast<int>(kWait.count()));
}

class Browser {
 public:
  explicit Browser(sundrelane::web::BrowserSettings settings = {}) {
    std::filesystem::create_directories(lists_.path() / "store");
    std::ofstream(lists_.path() / "easylist.txt") << "[Adblock Plus 2.0]\n! Version: 1\n##.promo\n";
    std::ofstream(lists_.path() / "easyprivacy.txt") << "[Adblock Plus 2.0]\n! Version: 1\n";
    controller_ = std::make_unique<WebController>(settings, &makeEngineProfile);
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
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  WebController& controller() { return *controller_; }
  QQuickWindow& window() { return window_; }

  // Whether the view shows the page at `path` (any host), loaded.
  bool showing(const std::string& path) const {
    return !controller_->isLoading() && controller_->url() &&
           QUrl(QString::fromStdString(*controller_->url())).path().toStdString() == path;
  }
  // Waits until `server` has been asked for `path` `count` times and the view shows it, loaded.
  bool shows(const TestHttpServer& server, const std::string& path, std::size_t count = 1) {
    return arrived(server, path, count) &&
           QTest::qWaitFor([&] { return showing(path); }, static_cast<int>(kWait.count()));
  }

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
    if (!view_) qFatal("the browser's view could not be made: %s", qPrintable(component.errorString()));
    view_->setParentItem(window_.contentItem());
    view_->setSize(window_.size());
  }

  TempDir lists_;
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<WebController> controller_;
  QQuickItem* view_ = nullptr;
};

}  // namespace orvik::test
