// The content-rule engine against EasyList and EasyPrivacy as Debian packages them: the time to answer one
// request (median and 99th percentile over 20,000 requests, every list's answer combined as the browser
// does), converting both lists, compiling the parts and loading them from the store.
//
// Requests are made from the lists' own hosts and path pieces and from ordinary sites, on ordinary pages,
// with every resource type. Regular expressions are compiled on first use, so the requests are answered
// once before the measured pass.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Rules/EasyListBundle.hpp"
#include "Rules/FilterListConverter.hpp"
#include "Rules/RuleListStore.hpp"
#include "Rules/TrackerRules.hpp"

namespace {

using namespace sundrelane::web;

struct Request {
  std::string url;
  std::string page;
  const char* type;
};

const std::vector<EasyListBundle::Part>& parts() {
  static const std::vector<EasyListBundle::Part> made = EasyListBundle::parts();
  return made;
}

std::vector<Request> requests(int count) {
  const std::string lists = EasyListBundle::easyList().value_or("") + "\n" + EasyListBundle::easyPrivacy().value_or("");
  std::vector<std::string> hosts = {"example.com", "news.bbc.co.uk", "github.com", "www.wikipedia.org",
                                    "cdn.jsdelivr.net", "fonts.gstatic.com"};
  std::vector<std::string> pieces = {"/", "/index.html", "/static/app.js", "/images/logo.png", "/api/v1/items?id=7"};
  std::mt19937 random(7);
  for (const std::string_view line : FilterListConverter::lines(lists)) {
    if (random() % 20 != 0) continue;
    std::string_view pattern = line.substr(0, line.find('$'));
    if (pattern.starts_with("||")) {
      pattern.remove_prefix(2);
      hosts.emplace_back(pattern.substr(0, pattern.find_first_of("^/*|:")));
    } else if (pattern.starts_with('/') && pattern.find_first_of("#!@[*^|") == std::string_view::npos) {
      pieces.emplace_back(pattern);
    }
  }
  const char* const types[] = {"document", "image", "style-sheet", "script", "font", "raw", "media"};
  const char* const pages[] = {"www.theguardian.com", "news.bbc.co.uk", "github.com", "example.com"};
  std::vector<Request> made;
  for (int n = 0; n < count; ++n) {
    // Half the loads of a page go to the page's own site, as on ordinary pages.
    const std::string page = pages[random() % 4];
    const std::string host = random() % 2 ? page : hosts[random() % hosts.size()];
    made.push_back({"https://" + host + pieces[random() % pieces.size()], page, types[random() % 7]});
  }
  return made;
}

void BM_MatchRequest(benchmark::State& state) {
  if (parts().empty()) {
    state.SkipWithError("the packaged filter lists are not installed");
    return;
  }
  const RuleMatcher trackers(parseRuleList(TrackerRules::json()), false);
  const RuleMatcher ads(parseRuleList(parts()[0].json), false);
  const RuleMatcher privacy(parseRuleList(parts()[1].json), false);
  const std::vector<const RuleMatcher*> all = {&trackers, &ads, &privacy};
  const std::vector<Request> load = requests(20000);
  for (const Request& r : load) benchmark::DoNotOptimize(decideAll(all, {r.url, r.page, r.type}));
  std::vector<double> nanoseconds(load.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < load.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(decideAll(all, {load[i].url, load[i].page, load[i].type}));
      nanoseconds[i] = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
  }
  std::sort(nanoseconds.begin(), nanoseconds.end());
  state.counters["median_ns"] = nanoseconds[nanoseconds.size() / 2];
  state.counters["p99_ns"] = nanoseconds[nanoseconds.size() * 99 / 100];
  state.counters["rules"] = static_cast<double>(ads.rules().size() + privacy.rules().size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(load.size()));
}
BENCHMARK(BM_MatchRequest)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ConvertBothLists(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(EasyListBundle::parts());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ConvertBothLists)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CompileParts(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("orvik-rules-bench-" + std::to_string(::getpid()));
  const RuleListStore store(folder);
  for (auto _ : state)
    for (const auto& part : parts()) benchmark::DoNotOptimize(store.compile(part.identifier, part.json));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CompileParts)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LoadParts(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("orvik-rules-bench-" + std::to_string(::getpid()));
  const RuleListStore store(folder);
  for (const auto& part : parts()) store.compile(part.identifier, part.json);
  for (auto _ : state)
    for (const auto& part : parts()) benchmark::DoNotOptimize(store.lookUp(part.identifier));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadParts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
