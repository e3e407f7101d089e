// The cut of a model's JSON answer when the answer is made of many empty reasoning spans
// ("<think></think>" repeated) with a small object at its end: 1, 2 and 4 MB. A misbehaving or hostile
// server can send such an answer, and the Library-update worker waits on the cut, so its time must grow
// in step with the answer (about twice the time for twice the size), not with its square.
//
// Target: linear growth; 1 MB under 20 ms.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <string>

#include "Retrieval/KBUpdateEngine.hpp"

namespace {

using namespace sundrelane;

std::string spannedAnswer(std::size_t bytes) {
  static constexpr std::string_view span = "<think></think>";
  std::string answer;
  answer.reserve(bytes + span.size() + 16);
  while (answer.size() < bytes) answer += span;
  answer += "{\"edits\":[]}";
  return answer;
}

void BM_CutAnswerOfReasoningSpans(benchmark::State& state) {
  const std::string answer = spannedAnswer(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) {
    std::optional<std::string> cut = KBUpdateEngine::extractJSON(answer);
    benchmark::DoNotOptimize(cut);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(answer.size()));
}
BENCHMARK(BM_CutAnswerOfReasoningSpans)->ArgName("MB")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
