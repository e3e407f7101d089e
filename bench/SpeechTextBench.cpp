// A 20,000-character Markdown reply arriving in 1,000 pieces, read aloud as it streams: after every piece
// the whole reply so far is made plain again (plainForDisplay) and its newly finished sentences are taken
// (newCompleteSentences), as the voice conversation does. Each is measured alone over the same pieces.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "BenchText.hpp"
#include "Platform/Text.hpp"
#include "Voice/SpeechText.hpp"

namespace {

constexpr std::size_t kReplyLength = 20'000;
constexpr std::size_t kPieces = 1'000;

// A reply of every block kind a model writes: headings, prose with links, lists, a table and code.
std::string reply() {
  std::mt19937 random(7);
  std::string text;
  for (int section = 0; text.size() < kReplyLength; ++section) {
    text += "## Part " + std::to_string(section) + "\n\n";
    text += bench_text::sentence(random, 400) + " See https://example.org/page" + std::to_string(section) +
            " and [the notes](https://example.org/notes).\n\n";
    text += "- " + bench_text::sentence(random, 60) + "\n- " + bench_text::sentence(random, 60) + "\n\n";
    text += "| Name | Note |\n|---|---|\n| one | " + bench_text::sentence(random, 40) + " |\n\n";
    if (section % 3 == 0) text += "```\nlet x = " + std::to_string(section) + ";\n```\n\n";
  }
  return sundrelane::Text::prefixCharacters(text, kReplyLength);
}

// The reply so far after each piece.
std::vector<std::string> growing() {
  const std::string whole = reply();
  std::vector<std::string> sofar;
  for (std::size_t i = 1; i <= kPieces; ++i) sofar.push_back(whole.substr(0, whole.size() * i / kPieces));
  return sofar;
}

void PlainForDisplayWhileStreaming(benchmark::State& state) {
  const std::vector<std::string> sofar = growing();
  for (auto _ : state)
    for (const std::string& text : sofar) benchmark::DoNotOptimize(sundrelane::SpeechText::plainForDisplay(text));
}

void NewCompleteSentencesWhileStreaming(benchmark::State& state) {
  std::vector<std::string> plain;
  for (const std::string& text : growing()) plain.push_back(sundrelane::SpeechText::plainForDisplay(text));
  for (auto _ : state) {
    std::size_t readCount = 0;
    for (const std::string& text : plain) {
      auto next = sundrelane::SpeechText::newCompleteSentences(text, readCount);
      readCount = next.newReadCount;
      benchmark::DoNotOptimize(next);
    }
  }
}

}  // namespace

BENCHMARK(PlainForDisplayWhileStreaming)->Unit(benchmark::kMillisecond);
BENCHMARK(NewCompleteSentencesWhileStreaming)->Unit(benchmark::kMillisecond);
