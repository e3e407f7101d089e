// Parsing a 100,000-line Markdown text into blocks: a mix of every block kind as model replies and pages
// hold them, and plain prose alone (the common case, where no pattern needs to run).
#include <benchmark/benchmark.h>

#include <string>

#include "Library/MarkdownBlocks.hpp"

namespace {

constexpr int kLines = 100'000;

std::string mixedText() {
  static const char* const section[] = {
      "## Section heading ##",
      "A paragraph line with *emphasis*, `code` and a [[Page link]].",
      "It goes on for a second line with an https://example.com/address.",
      "",
      "- a bullet item",
      "  that continues here",
      "  - a nested item",
      "1. a numbered item",
      "12) another one",
      "",
      "> a quoted line",
      "> > and a nested one",
      "",
      "| Name | Value |",
      "|------|:-----:|",
      "| one  | 1     |",
      "| two  | 2     |",
      "",
      "```rust",
      "let answer = 42; // # not a heading",
      "```",
      "***",
      "Ünïcödé prose — with “quotes” and 日本語 text.",
      "",
  };
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    text += section[i % (sizeof section / sizeof section[0])];
    text += '\n';
  }
  return text;
}

std::string proseText() {
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    text += i % 5 == 4 ? "" : "Plain prose of an ordinary Library page, line " + std::to_string(i) + ".";
    text += '\n';
  }
  return text;
}

void MixedBlocks(benchmark::State& state) {
  const std::string text = mixedText();
  for (auto _ : state) benchmark::DoNotOptimize(sundrelane::MarkdownBlocks::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void PlainProse(benchmark::State& state) {
  const std::string text = proseText();
  for (auto _ : state) benchmark::DoNotOptimize(sundrelane::MarkdownBlocks::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

}  // namespace

BENCHMARK(MixedBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainProse)->Unit(benchmark::kMillisecond);
