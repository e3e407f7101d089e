// The page history at the sizes its users meet: a snapshot (a page write that keeps the old text as a
// delta) and reading a version, on pages whose history is one full copy followed by 100 or 1,000 deltas;
// and the section-wide compaction over 1,000 pages of 20 versions each, both when everything is compact
// already (the usual state: one listing per page) and when every version is still a full copy (the
// conversion the settings offer).
//
// Fixtures are written straight to disk once per process in a temporary folder (removed at exit): the
// deltas are made with HistoryDiff as the store makes them, without replaying a thousand saves. Every
// page write flushes two files and two folders, so the snapshot times include the disk's flush cost;
// WriteNewPage is the same write with no history to keep, for comparison.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LargeCase.hpp"
#include "Library/HistoryDiff.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/PageHistory.hpp"

namespace {

namespace fs = std::filesystem;
using sundrelane::Date;
using sundrelane::HistoryDiff;
using sundrelane::KnowledgeBase;
using sundrelane::Page;
using sundrelane::PageHistory;
using sundrelane::PageID;
using sundrelane::PageVersion;

constexpr int kPageLines = 40;  // about 2 KB per page

const Date kStart{std::chrono::milliseconds{1'773'480'413'123}};

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;  // a fixture needs no safe write
}

using large_case::TempFolder;

// The page text of version `version` of page `page`: each version rewrites two of its lines.
std::string versionText(int page, int version) {
  Page p;
  p.title = "Page " + std::to_string(page);
  p.created = p.updated = Date{std::chrono::seconds{1'770'000'000 + version}};
  for (int line = 0; line < kPageLines; ++line) {
    const bool rewritten = line == version % kPageLines || line == (version * 7 + 3) % kPageLines;
    p.body += "Line " + std::to_string(line) + " of page " + std::to_string(page) +
              (rewritten ? ", as of version " + std::to_string(version) : ", unchanged since the start") + ".\n";
  }
  return p.serialized();
}

// Writes the page file and `versions` history versions of page `index` below `root`: the oldest a full
// copy, the rest deltas, or all full copies when `allCopies`. Returns the stamps, oldest first.
std::vector<std::string> writePage(const fs::path& root, const PageID& id, int index, int versions, bool allCopies) {
  const fs::path folder = root / ".sundrelane/history" / PageHistory::folderName(id);
  std::vector<std::string> stamps;
  std::string previous;
  for (int v = 0; v < versions; ++v) {
    const std::string text = versionText(index, v);
    stamps.push_back(sundrelane::formatHistoryStamp(kStart + std::chrono::milliseconds{v}));
    if (v == 0 || allCopies)
      writeFile(folder / (stamps.back() + ".md"), text);
    else
      writeFile(folder / (stamps.back() + ".diff"),
                HistoryDiff::make(previous, text, stamps[stamps.size() - 2]).encoded());
    previous = text;
  }
  writeFile(root / (id.path() + ".md"), versionText(index, versions));
  return stamps;
}

// One page whose history holds a full copy and `deltas` deltas.
struct Chain {
  explicit Chain(int deltas) : id(PageID::fromPath("projects/plan")) {
    stamps = writePage(folder.path(), id, 0, deltas + 1, false);
  }
  TempFolder folder;
  PageID id;
  std::vector<std::string> stamps;
};

Chain& chain(int deltas) {
  static std::map<int, std::unique_ptr<Chain>> chains;
  auto& slot = chains[deltas];
  if (!slot) slot = std::make_unique<Chain>(deltas);
  return *slot;
}

constexpr int kSectionPages = 1000;
constexpr int kVersionsPerPage = 20;

PageID sectionPage(int index) {
  return PageID::fromPath("topic-" + std::to_string(index % 10) + "/page-" + std::to_string(index));
}

// The section of 1,000 pages with 20 versions each, compact or as full copies.
const fs::path& section(bool allCopies) {
  static std::map<bool, std::unique_ptr<TempFolder>> sections;
  auto& slot = sections[allCopies];
  if (!slot) {
    slot = std::make_unique<TempFolder>();
    for (int i = 0; i < kSectionPages; ++i) writePage(slot->path(), sectionPage(i), i, kVersionsPerPage, allCopies);
  }
  return slot->path();
}

// A snapshot on a long chain: each write keeps the page's text as one more delta, which is taken away
// again, untimed, so the chain keeps its length.
void Snapshot(benchmark::State& state) {
  Chain& c = chain(static_cast<int>(state.range(0)));
  KnowledgeBase kb(c.folder.path());
  const fs::path history = c.folder.path() / ".sundrelane/history" / PageHistory::folderName(c.id);
  int n = 0;
  for (auto _ : state) {
    const Page page = Page::parse(versionText(0, 100'000 + ++n), "plan");
    const std::optional<PageVersion> kept = kb.write(page, c.id);
    state.PauseTiming();
    fs::remove(history / (kept->id + ".diff"));
    state.ResumeTiming();
  }
  state.counters["deltas"] = static_cast<double>(kb.history(c.id).size() - 1);
}

void WriteNewPage(benchmark::State& state) {
  TempFolder folder;
  KnowledgeBase kb(folder.path());
  int n = 0;
  for (auto _ : state) {
    const Page page = Page::parse(versionText(0, n), "plan");
    benchmark::DoNotOptimize(kb.write(page, PageID::fromPath("projects/page-" + std::to_string(++n))));
  }
}

// Reading the oldest version (the full copy: nothing to replay) and the newest (every delta replayed).
void ReadVersion(benchmark::State& state, bool oldest) {
  Chain& c = chain(static_cast<int>(state.range(0)));
  const KnowledgeBase kb(c.folder.path());
  const PageVersion version{oldest ? c.stamps.front() : c.stamps.back(), Date{}};
  for (auto _ : state) benchmark::DoNotOptimize(kb.readVersion(version, c.id));
}

void ReadOldestVersion(benchmark::State& state) { ReadVersion(state, true); }
void ReadNewestVersion(benchmark::State& state) { ReadVersion(state, false); }

// The usual state: one copy and deltas everywhere, so each page costs one listing.
void CompactAllHistoryCompact(benchmark::State& state) {
  KnowledgeBase kb(section(false));
  for (auto _ : state) benchmark::DoNotOptimize(kb.compactAllHistory());
  state.counters["pages"] = kSectionPages;
}

// Every version a full copy: 19 conversions per page. The copies are put back, untimed, before each run.
void CompactAllHistoryAllCopies(benchmark::State& state) {
  const fs::path& pristine = section(true);
  TempFolder work;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ignored;
    fs::remove_all(work.path(), ignored);
    fs::create_directories(work.path());
    fs::copy(pristine, work.path(), fs::copy_options::recursive);
    KnowledgeBase kb(work.path());
    state.ResumeTiming();
    benchmark::DoNotOptimize(kb.compactAllHistory());
  }
  state.counters["pages"] = kSectionPages;
}

BENCHMARK(Snapshot)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(WriteNewPage)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(ReadOldestVersion)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(ReadNewestVersion)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(CompactAllHistoryCompact)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CompactAllHistoryAllCopies)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
