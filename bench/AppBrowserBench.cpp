// The browser's own work for one page of 300 loads: each load asked of the network gate and the tracker
// rules as the request interceptor asks them, and the page's hiding sheet made as the page starts. The
// engine's own loading is not part of it.
#include <benchmark/benchmark.h>

#include <QString>
#include <QUrl>

#include <string>
#include <vector>

#include "Browser/BrowserSettings.hpp"
#include "Browser/WebController.hpp"
#include "Rules/ContentRule.hpp"
#include "Rules/TrackerRules.hpp"

using namespace orvik;
using namespace sundrelane::web;

namespace {

constexpr int kLoads = 300;

struct Load {
  QUrl url;
  const char* type;
};

// The page's own pieces, a content network's and the trackers', with every kind of load.
std::vector<Load> pageLoads() {
  static const char* const types[] = {"Image", "Script", "Stylesheet", "FontResource", "SubFrame", "Other"};
  const std::vector<std::string>& trackers = TrackerRules::domains();
  std::vector<Load> out;
  out.reserve(kLoads);
  for (int i = 0; i < kLoads; ++i) {
    QString url;
    if (i % 3 == 0)
      url = QString("https://news.example.org/assets/%1/piece.png?v=%2").arg(i).arg(i * 7);
    else if (i % 3 == 1)
      url = QString("https://cdn.example.net/lib/%1.js").arg(i);
    else
      url = QString("https://%1/pixel?id=%2").arg(QString::fromStdString(trackers[static_cast<std::size_t>(i) % trackers.size()])).arg(i);
    out.push_back({QUrl(url), types[i % 6]});
  }
  return out;
}

void BM_PageOf300Loads(benchmark::State& state) {
  const RuleMatcher trackers(parseRuleList(TrackerRules::json()));
  const std::vector<const RuleMatcher*> rules{&trackers};
  WebController controller(BrowserSettings{}, nullptr);
  const std::vector<Load> loads = pageLoads();
  const QUrl page("https://news.example.org/story/today");
  for (const Load& load : loads) requestDecision(load.url, page, load.type, false, rules);  // expressions compiled
  int blocked = 0;
  for (auto _ : state) {
    blocked = 0;
    benchmark::DoNotOptimize(controller.hidingScript(page));
    for (const Load& load : loads) blocked += requestDecision(load.url, page, load.type, false, rules) == RuleDecision::block;
  }
  state.counters["loads"] = kLoads;
  state.counters["blocked"] = blocked;
}
BENCHMARK(BM_PageOf300Loads)->Unit(benchmark::kMicrosecond);

}  // namespace
