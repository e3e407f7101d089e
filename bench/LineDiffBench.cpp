// The line diff at its largest full comparison, 2,000 × 2,000 lines (4,000,000 table cells), for an edited
// page and for two pages with no line in common, and the history delta built on it.
#include <benchmark/benchmark.h>

#include <string>

#include "Library/HistoryDiff.hpp"
#include "Library/LineDiff.hpp"

namespace {

constexpr int kLines = 2000;

// A page of distinct lines; every `editEvery`-th line (the first included, so no common start can be
// skipped) is replaced when `edited`.
std::string page(const std::string& prefix, bool edited = false, int editEvery = 40) {
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    if (i != 0) text += '\n';
    text += edited && i % editEvery == 0 ? "rewritten line " + std::to_string(i)
                                         : prefix + " line " + std::to_string(i) + " of a Library page";
  }
  return text;
}

void EditedPage(benchmark::State& state) {
  const std::string oldText = page("original");
  const std::string newText = page("original", true);
  for (auto _ : state) benchmark::DoNotOptimize(sundrelane::LineDiff::diff(oldText, newText));
}

void NothingInCommon(benchmark::State& state) {
  const std::string oldText = page("old");
  const std::string newText = page("new");
  for (auto _ : state) benchmark::DoNotOptimize(sundrelane::LineDiff::diff(oldText, newText));
}

void HistoryDeltaOfEditedPage(benchmark::State& state) {
  const std::string oldText = page("original");
  const std::string newText = page("original", true);
  for (auto _ : state)
    benchmark::DoNotOptimize(sundrelane::HistoryDiff::make(oldText, newText, "20240301T093000123"));
}

}  // namespace

BENCHMARK(EditedPage)->Unit(benchmark::kMillisecond);
BENCHMARK(NothingInCommon)->Unit(benchmark::kMillisecond);
BENCHMARK(HistoryDeltaOfEditedPage)->Unit(benchmark::kMillisecond);
