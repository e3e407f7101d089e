// A column resize drag of 200 steps, as the resize handle drives it: the width setting changes at every
// step. Measured with the settings file written at every step, and held back until the drag ends; the
// counter "writes" is the number of times the file was replaced.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <sys/stat.h>

#include <memory>

#include "AppModel/AppModel.hpp"
#include "AppModel/ContentView.hpp"
#include "support/TempDir.hpp"

using namespace orvik;
using namespace sundrelane;

namespace {

constexpr int kSteps = 200;

// The settings file's inode: each replacement makes a new file.
ino_t inodeOf(const std::filesystem::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

void drag(benchmark::State& state, bool heldUntilRelease) {
  test::TempDir dir;
  const auto file = dir / "settings.json";
  AppModel model(std::make_shared<SettingsStore>(file));
  ContentView view;
  view.setModel(&model);
  double writes = 0;
  for (auto _ : state) {
    ino_t last = inodeOf(file);
    if (heldUntilRelease) view.beginColumnDrag();
    for (int step = 0; step < kSteps; ++step) {
      model.preferences().setSidebarWidth(view.draggedWidth(QStringLiteral("sidebar"), 252, step % 150));
      const ino_t now = inodeOf(file);
      if (now != last) ++writes;
      last = now;
    }
    if (heldUntilRelease) view.endColumnDrag();
    if (inodeOf(file) != last) ++writes;
  }
  state.counters["writes"] = benchmark::Counter(writes, benchmark::Counter::kAvgIterations);
  state.counters["steps"] = kSteps;
}

void BM_ResizeDragWritingEveryStep(benchmark::State& state) { drag(state, false); }
BENCHMARK(BM_ResizeDragWritingEveryStep)->Unit(benchmark::kMillisecond);

void BM_ResizeDragWritingOnRelease(benchmark::State& state) { drag(state, true); }
BENCHMARK(BM_ResizeDragWritingOnRelease)->Unit(benchmark::kMillisecond);

}  // namespace
