// Scores the name and address finders on the held-out chat samples (tests/fixtures/guard/chat-sample.txt and
// chat-sample-2.txt): precision, recall and F1 per kind as counters, and the false findings on records without
// personal data; and on the sample the organisation and person finders were tuned on (tuning-sample.txt).
// The time is that of scanning the whole sample once. The per-line misses are printed with
// ORVIK_SAMPLE_NOTES=1 in the environment.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "Guard/PIIDetector.hpp"
#include "support/GuardSample.hpp"

namespace {

namespace GuardSample = orvik::test::GuardSample;
using sundrelane::PIIKind;

void BM_ChatSampleScore(benchmark::State& state, const char* fileName) {
  const auto records = GuardSample::load(fileName);
  const sundrelane::PIIDetector detector(true, sundrelane::HideList{});
  GuardSample::Report report;
  for (auto _ : state) report = GuardSample::score(detector, records);
  for (const auto& [kind, score] : report.kinds) {
    const std::string name(sundrelane::rawValue(kind));
    state.counters[name + "_P"] = score.precision();
    state.counters[name + "_R"] = score.recall();
    state.counters[name + "_F1"] = score.f1();
  }
  state.counters["records"] = static_cast<double>(records.size());
  state.counters["clean_records"] = report.cleanRecords;
  state.counters["false_on_clean"] = report.findingsOnClean;
  if (const char* notes = std::getenv("ORVIK_SAMPLE_NOTES"); notes && *notes == '1')
    for (const std::string& note : report.notes) std::fprintf(stderr, "%s\n", note.c_str());
  std::fprintf(stderr, "%s", GuardSample::summary(report).c_str());
}

}  // namespace

BENCHMARK_CAPTURE(BM_ChatSampleScore, first, "chat-sample.txt")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ChatSampleScore, second, "chat-sample-2.txt")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ChatSampleScore, tuning, "tuning-sample.txt")->Unit(benchmark::kMillisecond)->Iterations(1);
