// The ways into the Library's page reader over 10,000 pages in 3 sections: a page link found by name
// (a title of the last section tried, and a name that matches nothing), a source's label; and opening a
// 40,000-character page: its load (read, history and backlinks on the thread pool) and its text laid out
// in blocks for the renderer.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <memory>
#include <string>

#include "Library/LibraryState.hpp"
#include "Library/ReaderView.hpp"
#include "support/TempDir.hpp"

using namespace orvik;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

constexpr int kSections = 3;
constexpr int kPages = 10'000;

struct Lists {
  test::TempDir dir;
  std::unique_ptr<LibraryState> model = std::make_unique<LibraryState>(AppContext{});
  std::vector<Workspace> sections;
  double indexMs = 0;

  Lists() {
    LibraryState::PageMap lists;
    for (int s = 0; s < kSections; ++s) {
      sections.push_back({Uuid::random(), "Section " + std::to_string(s), {}, "s", "other", std::nullopt});
      lists[sections.back().id] = {};
    }
    for (int i = 0; i < kPages; ++i)
      lists[sections[i % kSections].id].push_back(
          {PageID::fromPath("area-" + std::to_string(i % 20) + "/page-" + std::to_string(i)),
           "Pägé Nümber " + std::to_string(i), {}});
    model->setWorkspaces(sections);
    model->setAllWikiPages(lists);
    QElapsedTimer timer;
    timer.start();
    benchmark::DoNotOptimize(model->sourceLabel("area-0/page-0"));  // builds the index
    indexMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }
};

void BM_OpenPageByName(benchmark::State& state) {
  Lists lists;
  // Page 9,998 lies in the last section tried; the other name is found nowhere.
  const std::string name = state.range(0) == 0 ? "PAGE NUMBER " + std::to_string(kPages - 2) : "Nowhere at all";
  for (auto _ : state) {
    lists.model->setSelectedPage(std::nullopt);
    lists.model->openPage(name);
  }
  state.counters["index ms"] = lists.indexMs;
  state.SetLabel(state.range(0) == 0 ? "found in the last section" : "found nowhere");
}
BENCHMARK(BM_OpenPageByName)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SourceLabel(benchmark::State& state) {
  Lists lists;
  const std::string source = lists.sections.back().id.string() + "#area-19/page-9998";
  for (auto _ : state) benchmark::DoNotOptimize(lists.model->sourceLabel(source));
}
BENCHMARK(BM_SourceLabel)->Unit(benchmark::kMicrosecond);

// A paragraph-rich page of about 40,000 characters.
std::string longBody(int variant) {
  std::string body;
  for (int i = 0; body.size() < 40'000; ++i) {
    body += "## Part " + std::to_string(i) + "\n\nThe *garden* notes " + std::to_string(variant) +
            " go on with [[page-" + std::to_string(i) + "]] and a list:\n\n- one item\n- another item with `code`\n\n";
    body += std::string(220, 'w') + " words\n\n";
  }
  return body.substr(0, 40'000);
}

void BM_OpenLargePage(benchmark::State& state) {
  test::TempDir dir;
  LibraryState model{AppContext{}};
  Workspace section{Uuid::random(), "Notes", {}, "Notes", "other", std::nullopt};
  auto kb = std::make_shared<KnowledgeBase>(dir / "Notes");
  for (int v = 0; v < 2; ++v) {
    Page page;
    page.title = "Long " + std::to_string(v);
    page.body = longBody(v);
    kb->write(page, PageID::fromPath("long-" + std::to_string(v)));
    page.body += "\nEdited.";
    kb->write(page, PageID::fromPath("long-" + std::to_string(v)));
  }
  model.setWorkspaces({section});
  model.setKbs({{section.id, kb}});
  ReaderView view;
  view.setModel(&model);
  int round = 0;
  for (auto _ : state) {
    const PageRef ref{section.id, PageID::fromPath("long-" + std::to_string(++round % 2))};
    model.setSelectedPage(ref);
    while (!model.shownPage() || model.shownPage()->ref != ref)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  state.counters["characters"] = static_cast<double>(model.shownPage()->page.body.size());
}
BENCHMARK(BM_OpenLargePage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
