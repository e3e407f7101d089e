// Scanning a Library section, cold (empty cache: every page read and parsed) and warm (nothing changed:
// every page served from the cache after one attribute read), beside reading the same files' bytes with
// a plain open/read/close loop over a known list of paths, on one thread (PlainRead) and on every core
// (ParallelRead). The counters print the ratios the scan is held to, each measured against its reference
// in the same iteration: a cold scan within 2x of the read on every core (xParallelRead), a warm rescan
// under a tenth of a cold scan, and under a fiftieth while the section's folders are watched and report
// no change (xColdScan). RescanOneChanged is a rescan after the watch reported one rewritten page.
// AttributesOnly is the floor of a warm rescan: one directory-relative attribute read per file (what the
// cache needs to compare modification times), with nothing else done; ParallelAttributes spreads those
// reads over every core as a rescan does, and prints them against a cold scan (xColdScan), the least a
// rescan that reads every file's attributes can reach.
//
// The pages (about 2 KB each, in a dozen folders) are written once per size into a temporary folder that
// is removed at exit. The system's page cache is warm for every variant: this measures the scan's own
// cost over the bytes it must read, not the disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Library/KnowledgeBase.hpp"

namespace {

namespace fs = std::filesystem;
using sundrelane::KnowledgeBase;
using sundrelane::Page;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kTargetPageBytes = 2048;

const char* const kWords[] = {"garden", "plan",   "budget", "meeting", "notes", "review", "draft",  "spring",
                              "ideas",  "people", "travel", "recipe",  "book",  "health", "report", "quarter"};

// Runs `work` on one thread per core, this one included; returns when all are done.
template <class Work>
void onEveryCore(const Work& work) {
  std::vector<std::jthread> threads;
  for (unsigned t = 1; t < std::max(1u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(work);
  work();
}

// A section folder of `count` generated pages, removed when the fixture goes.
class Section {
 public:
  explicit Section(int count) {
    std::string pattern = (fs::temp_directory_path() / "orvik-scanbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    unsigned seed = 12345;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < count; ++i) {
      std::vector<std::string> components;
      if (i % 12 != 0) components.push_back("topic-" + std::to_string(i % 12));
      components.push_back("page-" + std::to_string(i));

      Page page;
      page.title = "Page " + std::to_string(i) + " about " + kWords[next() % 16];
      page.tags = {kWords[next() % 16], kWords[next() % 16]};
      page.created = page.updated = sundrelane::Date{std::chrono::seconds{1'770'000'000 + i}};
      while (page.body.size() < kTargetPageBytes - 200) {
        for (int w = 0; w < 12; ++w) {
          page.body += kWords[next() % 16];
          page.body += ' ';
        }
        page.body += "see [[page-" + std::to_string(next() % static_cast<unsigned>(count)) + "]].\n";
      }
      fs::path path = root_;
      for (const std::string& component : components) path /= component;
      path += ".md";
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << page.serialized();  // a fixture needs no safe write
      folders_[path.parent_path()].push_back(path.filename().string());
      paths_.push_back(std::move(path));
    }
    std::size_t folderIndex = 0;
    for (const auto& folder : folders_) {
      for (const std::string& name : folder.second) names_.emplace_back(folderIndex, &name);
      ++folderIndex;
    }
    plainRead();  // bring every file into the page cache
  }

  // Every file's attributes, read relative to its folder as the scan does. Returns the file count.
  std::size_t readAttributes() const {
    std::size_t count = 0;
    for (const auto& [folderPath, names] : folders_) {
      const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      for (const std::string& name : names) {
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) ++count;
      }
      ::close(folder);
    }
    return count;
  }

  // The same attribute reads over one thread per core, each with its own folder descriptors (threads
  // sharing one descriptor contend for it), taking the next files as they finish.
  std::size_t readAttributesOnEveryCore() const {
    std::atomic<std::size_t> next = 0;
    std::atomic<std::size_t> total = 0;
    const auto work = [&] {
      std::vector<int> folders;
      for (const auto& folder : folders_) folders.push_back(::open(folder.first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      std::size_t count = 0;
      constexpr std::size_t chunk = 128;
      for (std::size_t begin; (begin = next.fetch_add(chunk)) < names_.size();)
        for (std::size_t i = begin; i < std::min(begin + chunk, names_.size()); ++i) {
          struct stat info {};
          if (::fstatat(folders[names_[i].first], names_[i].second->c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) ++count;
        }
      for (const int folder : folders) ::close(folder);
      total += count;
    };
    onEveryCore(work);
    return total;
  }

  ~Section() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

  const fs::path& root() const { return root_; }

  // Every file's bytes, read with the plainest loop there is. Returns the byte count.
  std::size_t plainRead() const {
    std::size_t total = 0;
    for (const fs::path& path : paths_) total += readWhole(path);
    return total;
  }

  // The same reads spread over one thread per core, each taking the next file as it finishes one.
  std::size_t parallelRead() const {
    std::atomic<std::size_t> next = 0;
    std::atomic<std::size_t> total = 0;
    const auto work = [&] {
      std::size_t bytes = 0;
      for (std::size_t i; (i = next.fetch_add(1)) < paths_.size();) bytes += readWhole(paths_[i]);
      total += bytes;
    };
    onEveryCore(work);
    return total;
  }

 private:
  static std::size_t readWhole(const fs::path& path) {
    static thread_local std::vector<char> buffer(64 * 1024);
    std::size_t total = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<std::size_t>(n);
    ::close(fd);
    return total;
  }

  fs::path root_;
  std::vector<fs::path> paths_;
  std::map<fs::path, std::vector<std::string>> folders_;
  std::vector<std::pair<std::size_t, const std::string*>> names_;  // every file: its folder's index in folders_
};

Section& section(int count) {
  static std::map<int, std::unique_ptr<Section>> sections;
  auto& slot = sections[count];
  if (!slot) slot = std::make_unique<Section>(count);
  return *slot;
}

template <class Work>
double secondsOf(Work&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time every thread of the process spent meanwhile: on a loaded machine the elapsed time
// varies with what else runs, this far less.
double processSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Spent {
  double elapsed = 0;
  double processor = 0;

  Spent& operator+=(const Spent& other) {
    elapsed += other.elapsed;
    processor += other.processor;
    return *this;
  }
};

template <class Work>
Spent spentOn(Work&& work) {
  const double processor = processSeconds();
  const double elapsed = secondsOf(std::forward<Work>(work));
  return {elapsed, processSeconds() - processor};
}

Spent coldScanSpent(const Section& s) {
  KnowledgeBase kb(s.root());  // a fresh store: an empty cache
  return spentOn([&] { benchmark::DoNotOptimize(kb.scan()); });
}

double coldScanSeconds(const Section& s) { return coldScanSpent(s).elapsed; }

void PlainRead(benchmark::State& state) {
  const Section& s = section(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) state.SetIterationTime(secondsOf([&] { bytes = s.plainRead(); }));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["pages"] = static_cast<double>(state.range(0));
}

void ParallelRead(benchmark::State& state) {
  const Section& s = section(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) state.SetIterationTime(secondsOf([&] { bytes = s.parallelRead(); }));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["threads"] = std::max(1u, std::thread::hardware_concurrency());
}

// Each iteration also times both plain reads, untimed for the benchmark, so that the ratios compare runs
// made under the same load. The processor time of all threads is compared too (cpuXParallelRead), with
// the scan's per page (cpuMicrosPerPage): on a busy machine it shows what the elapsed times hide.
void ColdScan(benchmark::State& state) {
  const Section& s = section(static_cast<int>(state.range(0)));
  Spent scans;
  double plainReads = 0;
  Spent parallelReads;
  for (auto _ : state) {
    plainReads += secondsOf([&] { s.plainRead(); });
    parallelReads += spentOn([&] { s.parallelRead(); });
    const Spent scan = coldScanSpent(s);
    state.SetIterationTime(scan.elapsed);
    scans += scan;
  }
  state.counters["xPlainRead"] = scans.elapsed / plainReads;
  state.counters["xParallelRead"] = scans.elapsed / parallelReads.elapsed;
  state.counters["cpuXParallelRead"] = scans.processor / parallelReads.processor;
  state.counters["cpuMicrosPerPage"] =
      scans.processor * 1e6 / static_cast<double>(state.iterations() * state.range(0));
}

// Each iteration also times a cold scan, untimed for the benchmark, for the ratio.
void WarmRescan(benchmark::State& state) {
  const Section& s = section(static_cast<int>(state.range(0)));
  KnowledgeBase kb(s.root());
  kb.scan();
  double rescans = 0;
  double coldScans = 0;
  int pagesRead = 0;
  for (auto _ : state) {
    coldScans += coldScanSeconds(s);
    const double seconds = secondsOf([&] { pagesRead = kb.scan().pagesRead; });
    state.SetIterationTime(seconds);
    rescans += seconds;
  }
  state.counters["pagesRead"] = pagesRead;
  state.counters["xColdScan"] = rescans / coldScans;
}

// A rescan after one page was rewritten: the kernel's report of the change names the page, which alone is
// read again.
void RescanOneChanged(benchmark::State& state) {
  const Section& s = section(static_cast<int>(state.range(0)));
  KnowledgeBase kb(s.root());
  kb.scan();
  const std::filesystem::path page = kb.scan().pages.front()->summary.pageID.path() + ".md";
  const std::string text = [&] {
    std::ifstream in(s.root() / page, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  double rescans = 0;
  double coldScans = 0;
  int pagesRead = 0;
  for (auto _ : state) {
    coldScans += coldScanSeconds(s);
    std::ofstream(s.root() / page, std::ios::binary) << text;
    const double seconds = secondsOf([&] { pagesRead = kb.scan().pagesRead; });
    state.SetIterationTime(seconds);
    rescans += seconds;
  }
  state.counters["pagesRead"] = pagesRead;
  state.counters["xColdScan"] = rescans / coldScans;
}

void AttributesOnly(benchmark::State& state) {
  const Section& s = section(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(secondsOf([&] { benchmark::DoNotOptimize(s.readAttributes()); }));
}

// Each iteration also times a cold scan, untimed for the benchmark, for the ratio.
void ParallelAttributes(benchmark::State& state) {
  const Section& s = section(static_cast<int>(state.range(0)));
  double reads = 0;
  double coldScans = 0;
  for (auto _ : state) {
    coldScans += coldScanSeconds(s);
    const double seconds = secondsOf([&] { benchmark::DoNotOptimize(s.readAttributesOnEveryCore()); });
    state.SetIterationTime(seconds);
    reads += seconds;
  }
  state.counters["xColdScan"] = reads / coldScans;
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);
}

BENCHMARK(PlainRead)->Apply(sizes);
BENCHMARK(ParallelRead)->Apply(sizes);
BENCHMARK(ColdScan)->Apply(sizes);
BENCHMARK(WarmRescan)->Apply(sizes);
BENCHMARK(RescanOneChanged)->Apply(sizes);
BENCHMARK(AttributesOnly)->Apply(sizes);
BENCHMARK(ParallelAttributes)->Apply(sizes);

}  // namespace
