// One page of 300 loads on the real web engine, with tracker blocking on (every load asked of the request
// interceptor, the page's hiding sheet added as it starts) and off: what the browser's own checks add to a
// page's loading. A third of the loads go to tracker hosts, which blocking stops. Needs an X server: run it
// under tests/with-xvfb.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <memory>
#include <string>

#include "Rules/TrackerRules.hpp"
#include "support/EngineBrowser.hpp"
#include "support/TestHttpServer.hpp"

namespace {

using orvik::test::Browser;
using orvik::test::Response;
using orvik::test::TestHttpServer;

constexpr int kLoads = 300;

std::string pageOf300(std::uint16_t port) {
  const std::string tracker = sundrelane::web::TrackerRules::domains().front();
  std::string body = "<!doctype html><html><head><title>Loads</title></head><body><p>Three hundred loads</p>";
  for (int i = 0; i < kLoads; ++i) {
    const std::string host = i % 3 == 2 ? tracker + ":" + std::to_string(port) : "127.0.0.1:" + std::to_string(port);
    body += "<img src=\"http://" + host + "/i/" + std::to_string(i) + ".png\" width=\"4\" height=\"4\">";
  }
  return body + "<div class=\"promo\">Promo</div></body></html>";
}

Browser* browser = nullptr;

// Loads `url` and waits until the page and all its loads have finished.
void loadAndWait(const QUrl& url) {
  QEventLoop loop;
  const auto check = [&] {
    if (!browser->controller().isLoading() && browser->controller().qmlUrl() == url) loop.quit();
  };
  QObject::connect(&browser->controller(), &orvik::WebController::pageChanged, &loop, check);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  browser->controller().load(url);
  loop.exec();
}

void BM_PageOf300Loads(benchmark::State& state) {
  TestHttpServer server;
  server.route("GET", "/page", Response::text(pageOf300(server.port()), "text/html").with("Cache-Control", "no-store"),
               TestHttpServer::Match::ignoringQuery);
  server.route("GET", "/i/", Response::text("x", "image/png").with("Cache-Control", "no-store"),
               TestHttpServer::Match::prefix);
  sundrelane::web::BrowserSettings settings;
  settings.blockTrackers = state.range(0) != 0;
  browser->controller().apply(settings);
  int round = 0;
  for (auto _ : state) {
    loadAndWait(QUrl(QString::fromStdString(server.baseURL() + "/page?round=" + std::to_string(++round))));
  }
  state.SetLabel(settings.blockTrackers ? "tracker blocking on" : "tracker blocking off");
}
BENCHMARK(BM_PageOf300Loads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  orvik::test::prepareEngine();
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  browser = new Browser;
  benchmark::RunSpecifiedBenchmarks();
  delete browser;
  benchmark::Shutdown();
  return 0;
}
