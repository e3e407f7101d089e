// The Library's refresh over 1,000 and 10,000 pages in 3 sections: every section rescanned
// on the thread pool, the page lists, scans and graph republished. The first refresh (every page read,
// the graph laid out) is made before timing; what is timed is a refresh of an unchanged Library (the scan
// cache serves every page, the graph is found unchanged) and one after a page's text changed (one page
// read again; its links unchanged, so no new layout).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fstream>
#include <memory>
#include <string>

#include "AppModel/AppModel.hpp"
#include "Library/LibraryState.hpp"
#include "support/TempDir.hpp"

using namespace orvik;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

constexpr int kSections = 3;

void waitForRefresh(LibraryState& library) {
  while (library.refreshesRunning() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// `pages` pages over three sections, in twenty folders with a link to another page each.
struct Library {
  test::TempDir dir;
  // The Library, whose refresh also brings its page selectors up to date.
  std::unique_ptr<LibraryState> state;
  fs::path edited;

  explicit Library(int pages) {
    state = std::make_unique<LibraryState>(AppContext{});
    std::vector<Workspace> sections;
    LibraryState::StoreMap kbs;
    LibraryState::FolderMap folders;
    for (int s = 0; s < kSections; ++s) {
      const fs::path folder = dir / ("section-" + std::to_string(s));
      const std::string path = folder.string();
      sections.push_back({Uuid::random(), "Section " + std::to_string(s), Bytes(path.begin(), path.end()),
                          folder.filename().string(), "other", std::nullopt});
      kbs[sections.back().id] = std::make_shared<KnowledgeBase>(folder);
      folders[sections.back().id] = folder;
    }
    for (int i = 0; i < pages; ++i) {
      const fs::path file = dir / ("section-" + std::to_string(i % kSections)) / ("area-" + std::to_string(i % 20)) /
                            ("page-" + std::to_string(i) + ".md");
      fs::create_directories(file.parent_path());
      std::ofstream(file) << "---\ntitle: Page " << i << "\n---\nNotes on subject " << i << ", see [[page-"
                          << (i * 7 + 3) % pages << "]].\n";
      if (i == 0) edited = file;
    }
    state->setKbs(kbs);
    state->setScopedURLs(folders);
    state->setWorkspaces(sections);
    QElapsedTimer first;
    first.start();
    state->refreshWiki();
    waitForRefresh(*state);
    firstRefreshMs = static_cast<double>(first.elapsed());
  }
  double firstRefreshMs = 0;
};

void BM_RefreshUnchanged(benchmark::State& state) {
  Library library(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    library.state->refreshWiki();
    waitForRefresh(*library.state);
  }
  state.counters["first refresh ms"] = library.firstRefreshMs;
  state.counters["nodes"] = static_cast<double>(library.state->libraryGraph().nodes.size());
}
BENCHMARK(BM_RefreshUnchanged)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshAfterOnePageChanged(benchmark::State& state) {
  Library library(static_cast<int>(state.range(0)));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(library.edited) << "---\ntitle: Page 0\n---\nNotes, round " << ++round << ", see [[page-3]].\n";
    state.ResumeTiming();
    library.state->refreshWiki();
    waitForRefresh(*library.state);
  }
}
BENCHMARK(BM_RefreshAfterOnePageChanged)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
