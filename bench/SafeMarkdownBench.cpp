// Rendering a long model reply: 20,000 characters of Markdown prose with emphasis, code spans and 200 links
// and page references, alternating inline links, autolinks and "[[page]]" references. A reply is rendered
// once per message shown, so this is the cost a long reply adds to opening a chat.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "Records/SafeMarkdown.hpp"

namespace {

using namespace sundrelane;

constexpr std::size_t kReplyCharacters = 20000;
constexpr int kLinksAndReferences = 200;

std::string longReply() {
  static const char* const prose[] = {
      "The plan has *three* parts, and the **second** matters most. ",
      "Keep `make check` green before you merge; it runs in ~2 minutes. ",
      "Dates move, names change: write them down where you can find them again. ",
      "A short list helps:\n- one\n- two\n\n",
  };
  // Each link or reference is followed by prose up to its share of the length, so they spread evenly.
  std::string reply;
  std::size_t sentence = 0;
  for (int i = 0; i < kLinksAndReferences; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 3) {
      case 0: reply += "See [the notes " + n + "](https://example.org/notes/" + n + " \"Notes\"). "; break;
      case 1: reply += "Open <https://example.org/page?id=" + n + ">. "; break;
      default: reply += "Compare [[Project Plan " + n + "|the plan]]. "; break;
    }
    const std::size_t share = static_cast<std::size_t>(i + 1) * kReplyCharacters / kLinksAndReferences;
    while (reply.size() < share) reply += prose[sentence++ % std::size(prose)];
  }
  return reply;
}

void Render(benchmark::State& state) {
  const std::string reply = longReply();
  for (auto _ : state) benchmark::DoNotOptimize(SafeMarkdown::render(reply));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
}

void RenderWithPageLinks(benchmark::State& state) {
  const std::string reply = longReply();
  for (auto _ : state) benchmark::DoNotOptimize(SafeMarkdown::renderWithPageLinks(reply));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
}

// Hostile input of the same size: unclosed brackets, emphasis and titles that never end. It must stay
// within a small factor of an ordinary reply.
void RenderWithPageLinksHostile(benchmark::State& state) {
  std::string reply;
  while (reply.size() < kReplyCharacters) reply += "[[a](b \"*_`<!--[x](<y ";
  for (auto _ : state) benchmark::DoNotOptimize(SafeMarkdown::renderWithPageLinks(reply));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
}

}  // namespace

BENCHMARK(Render)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(RenderWithPageLinks)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(RenderWithPageLinksHostile)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
