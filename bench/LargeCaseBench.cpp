// The core's side of a real Library's size (LargeCase.hpp), each at scale 1 and 10 so the growth shows, and
// each beside its reference measured in the same iteration:
// - LargeGraphLayout: laying out the graph of every page, against a cold scan of the three sections
//   (xColdScan; goal under 300 ms at scale 10); LargeGraphLayoutKept: the kept layout read back instead.
// - LargeOpenPage: what opening a page in the reader reads (the page, its history and its backlinks, the
//   stores' scans warm as the app keeps them), against reading the page alone (xRead; goal under 20 ms);
//   firstOpenMs is the slowest first open of a store, which also makes the store's link index.
// - LargeChatSummaries: listing the chats from their kept summaries; LargeChatSummariesFirst: the first
//   listing, which reads every chat and keeps its summary; LargeChatListAll: every chat read whole; all
//   against reading every chat file on as many threads (xParallelRead; goal under 150 ms at scale 10).
// - LargePaletteIndex: the palette's index of the pages, a tenth as many chats and notes, against a
//   lower-case copy of all their text (xLowerCopy; goal under 300 ms at scale 10).
//
// The data is made once per scale in the temporary folder and removed at exit; the page cache is warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "LargeCase.hpp"
#include "Library/GraphLayout.hpp"
#include "Library/GraphLayoutCache.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/LibraryGraph.hpp"
#include "Palette/PaletteIndex.hpp"
#include "Palette/PaletteSearch.hpp"
#include "Platform/Files.hpp"
#include "Platform/WorkerPool.hpp"

namespace {

using namespace sundrelane;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

template <class Work>
double secondsOf(Work&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Library {
  large_case::TempFolder folder{"orvik-large-library"};
  std::vector<fs::path> sections;
  explicit Library(int scale) { sections = large_case::writeSections(folder.path(), large_case::sizes(scale).pages); }

  // Every section scanned by a fresh store: nothing cached.
  std::vector<LibraryScan> coldScans() const {
    std::vector<LibraryScan> scans;
    for (const fs::path& section : sections) scans.push_back(KnowledgeBase(section).scan());
    return scans;
  }

  std::vector<LibraryGraph::Section> graphInput(const std::vector<LibraryScan>& scans) const {
    std::vector<LibraryGraph::Section> input;
    for (std::size_t s = 0; s < scans.size(); ++s) {
      Uuid id;
      id.bytes[15] = static_cast<std::uint8_t>(s + 1);
      input.push_back({id, large_case::kSectionNames[s], scans[s].pages});
    }
    return input;
  }
};

Library& library(int scale) {
  static std::map<int, std::unique_ptr<Library>> made;
  auto& slot = made[scale];
  if (!slot) slot = std::make_unique<Library>(scale);
  return *slot;
}

void LargeGraphLayout(benchmark::State& state) {
  Library& l = library(static_cast<int>(state.range(0)));
  const LibraryGraph graph = LibraryGraph::build(l.graphInput(l.coldScans()));
  double layouts = 0, scans = 0;
  for (auto _ : state) {
    scans += secondsOf([&] { benchmark::DoNotOptimize(l.coldScans()); });
    const double seconds = secondsOf([&] { benchmark::DoNotOptimize(GraphLayout::positions(graph, 1000)); });
    layouts += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["nodes"] = static_cast<double>(graph.nodes.size());
  state.counters["xColdScan"] = layouts / scans;
}
BENCHMARK(LargeGraphLayout)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void LargeGraphLayoutKept(benchmark::State& state) {
  Library& l = library(static_cast<int>(state.range(0)));
  const LibraryGraph graph = LibraryGraph::build(l.graphInput(l.coldScans()));
  const fs::path file = l.folder.path() / "library-graph.layout";
  GraphLayoutCache::write(file, GraphLayout::key(graph, 1000), GraphLayout::positions(graph, 1000));
  double kept = 0, scans = 0;
  for (auto _ : state) {
    scans += secondsOf([&] { benchmark::DoNotOptimize(l.coldScans()); });
    const double seconds = secondsOf([&] {
      if (!GraphLayoutCache::read(file, GraphLayout::key(graph, 1000), graph.nodes.size(), 1000)) std::abort();
    });
    kept += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["xColdScan"] = kept / scans;
}
BENCHMARK(LargeGraphLayoutKept)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);

void LargeOpenPage(benchmark::State& state) {
  Library& l = library(static_cast<int>(state.range(0)));
  std::vector<std::unique_ptr<KnowledgeBase>> stores;
  std::vector<std::vector<PageID>> pages;
  for (const fs::path& section : l.sections) {
    stores.push_back(std::make_unique<KnowledgeBase>(section));
    pages.push_back(stores.back()->list());
    stores.back()->scan();  // as the app's refresh leaves it
  }
  std::size_t turn = 0, backlinks = 0;
  double opens = 0, reads = 0, firstOpens = 0;
  for (auto _ : state) {
    KnowledgeBase& kb = *stores[turn % stores.size()];
    const PageID& id = pages[turn % stores.size()][(turn * 37) % pages[turn % stores.size()].size()];
    ++turn;
    reads += secondsOf([&] { benchmark::DoNotOptimize(kb.read(id)); });
    const double seconds = secondsOf([&] {
      benchmark::DoNotOptimize(kb.read(id));
      benchmark::DoNotOptimize(kb.history(id));
      backlinks += kb.backlinks(id).size();
    });
    opens += seconds;
    if (turn <= stores.size()) firstOpens = std::max(firstOpens, seconds);
    state.SetIterationTime(seconds);
  }
  // A store's first backlinks after its scan make its link index: the slowest of those opens.
  state.counters["firstOpenMs"] = firstOpens * 1000;
  state.counters["backlinks"] = static_cast<double>(backlinks) / static_cast<double>(state.iterations());
  state.counters["xRead"] = opens / reads;
}
BENCHMARK(LargeOpenPage)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

struct Chats {
  large_case::TempFolder folder{"orvik-large-chats"};
  Crypto::SecureBytes key = SecretBox::generateKey();
  SecretBox box{key};
  fs::path transcripts;
  std::vector<fs::path> files;
  explicit Chats(int scale) : transcripts(folder.path() / "Transcripts") {
    large_case::writeChats(transcripts, box, large_case::sizes(scale).chats);
    for (const auto& entry : fs::directory_iterator(transcripts)) files.push_back(entry.path());
  }

  // Every chat file read whole, on as many threads as a listing uses.
  void parallelRead() const {
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
      for (std::size_t i; (i = next++) < files.size();) benchmark::DoNotOptimize(Files::readFile(files[i]));
    };
    const unsigned threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
  }

  void removeSummaries() const {
    for (const auto& entry : fs::directory_iterator(transcripts))
      if (entry.path().extension() == ".summary") fs::remove(entry.path());
  }
};

Chats& chats(int scale) {
  static std::map<int, std::unique_ptr<Chats>> made;
  auto& slot = made[scale];
  if (!slot) slot = std::make_unique<Chats>(scale);
  return *slot;
}

// Times `listing` against the parallel read, both in every iteration; `before` runs untimed first.
template <class Before, class Listing>
void againstRead(benchmark::State& state, Before&& before, Listing&& listing) {
  Chats& c = chats(static_cast<int>(state.range(0)));
  double listings = 0, reads = 0;
  for (auto _ : state) {
    before();
    reads += secondsOf([&] { c.parallelRead(); });
    const double seconds = secondsOf(listing);
    state.SetIterationTime(seconds);
    listings += seconds;
  }
  state.counters["xParallelRead"] = listings / reads;
}

void LargeChatSummaries(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Chats& c = chats(scale);
  TranscriptStore store(c.transcripts, c.box);
  store.listSummaries();  // the summaries kept
  againstRead(state, [] {}, [&] {
    if (store.listSummaries().size() != static_cast<std::size_t>(large_case::sizes(scale).chats)) std::abort();
  });
}
BENCHMARK(LargeChatSummaries)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);

void LargeChatSummariesFirst(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Chats& c = chats(scale);
  TranscriptStore store(c.transcripts, c.box);
  againstRead(state, [&] { c.removeSummaries(); }, [&] {
    if (store.listSummaries().size() != static_cast<std::size_t>(large_case::sizes(scale).chats)) std::abort();
  });
}
BENCHMARK(LargeChatSummariesFirst)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);

void LargeChatListAll(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Chats& c = chats(scale);
  TranscriptStore store(c.transcripts, c.box);
  againstRead(state, [] {}, [&] {
    if (store.listAll().size() != static_cast<std::size_t>(large_case::sizes(scale).chats)) std::abort();
  });
}
BENCHMARK(LargeChatListAll)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);

void LargePaletteIndex(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Library& l = library(scale);
  const std::vector<LibraryScan> scans = l.coldScans();
  // The pages' words are read from the files, as the app reads them.
  std::vector<std::unique_ptr<KnowledgeBase>> stores;
  for (const auto& folder : l.sections) stores.push_back(std::make_unique<KnowledgeBase>(folder));
  std::vector<PaletteSearch::SectionPages> sections;
  for (const LibraryGraph::Section& section : l.graphInput(scans))
    sections.push_back({section.id, section.name, section.pages, stores[sections.size()]->bodyReader()});
  std::mt19937 random(3);
  std::vector<PaletteSearch::ConversationEntry> conversations;
  for (int i = 0; i < 100 * scale; ++i) {
    Uuid id;
    id.bytes[0] = static_cast<std::uint8_t>(i >> 8);
    id.bytes[1] = static_cast<std::uint8_t>(i);
    conversations.push_back({id, bench_text::sentence(random, 24), false,
                             std::make_shared<const std::string>(bench_text::sentence(random, 9000))});
  }
  const std::vector<Note> notes = large_case::notes(100 * scale);
  // The reference lowers every text the index is made of, the pages' whole bodies included.
  std::vector<std::string> bodies;
  for (std::size_t s = 0; s < scans.size(); ++s) {
    const KnowledgeBase kb(l.sections[s]);
    for (const auto& page : scans[s].pages) bodies.push_back(kb.readBody(page->summary.pageID).value_or(""));
  }
  const auto lowerCopy = [&] {
    std::size_t bytes = 0;
    const auto lower = [&](std::string_view text) {
      std::string copy(text);
      for (char& c : copy) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      bytes += copy.size();
    };
    for (const auto& section : sections)
      for (const auto& page : section.pages) lower(page->summary.title);
    for (const std::string& body : bodies) lower(body);
    for (const auto& chat : conversations) lower(chat.title), lower(*chat.text);
    for (const Note& note : notes) lower(note.body);
    benchmark::DoNotOptimize(bytes);
  };
  // With the second argument 1, the pages' words are kept from the build before, as when the palette's
  // index is built again; with 0 every build is a first one.
  const bool keptWords = state.range(1) != 0;
  PaletteSearch::PageWords kept;
  if (keptWords) PaletteSearch::candidates({}, sections, {}, PaletteSearch::Bodies::words, &kept);
  double builds = 0, copies = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    copies += secondsOf(lowerCopy);
    PaletteSearch::PageWords fresh;
    const double seconds = secondsOf([&] {
      const PaletteIndex index(PaletteSearch::candidates(conversations, sections, notes, PaletteSearch::Bodies::words,
                                                         keptWords ? &kept : &fresh));
      size = index.size();
    });
    builds += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["items"] = static_cast<double>(size);
  state.counters["xLowerCopy"] = builds / copies;
}
BENCHMARK(LargePaletteIndex)->Args({1, 0})->Args({10, 0})->Args({10, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);

// The reading part of the palette's first build: every page's body read again through its store's reader,
// spread over the cores as the build spreads them. With the second argument 1, on this thread alone.
void LargeReadBodies(benchmark::State& state) {
  Library& l = library(static_cast<int>(state.range(0)));
  const std::vector<LibraryScan> scans = l.coldScans();
  std::vector<std::unique_ptr<KnowledgeBase>> stores;
  for (const auto& folder : l.sections) stores.push_back(std::make_unique<KnowledgeBase>(folder));
  const bool alone = state.range(1) != 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::atomic<std::size_t> read = 0;
    state.SetIterationTime(secondsOf([&] {
      for (std::size_t s = 0; s < scans.size(); ++s) {
        const PageBodyReader bodies = stores[s]->bodyReader();
        const auto& pages = scans[s].pages;
        WorkerPool::shared().forEach(pages.size(), alone ? 0 : PaletteSearch::helpers(pages.size(), 256),
                                     [&](std::size_t i) { read += bodies(pages[i]->summary.pageID)->size(); });
      }
    }));
    bytes = read;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(LargeReadBodies)->Args({10, 0})->Args({10, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace
