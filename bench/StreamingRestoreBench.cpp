// Putting masked details back into a streaming reply: time per piece must not grow with the reply.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Guard/RedactionResult.hpp"
#include "Sending/StreamingReply.hpp"
#include "Sending/StreamingRestore.hpp"

using namespace sundrelane;

namespace {

// A 16,000-character reply with 50 tags, cut into 2,000 pieces.
struct Reply {
  RedactionResult masks;
  std::vector<std::string> pieces;
};

Reply makeReply() {
  Reply reply;
  std::string text;
  for (int tag = 1; text.size() < 16000; ++tag) {
    text += std::string(300, 'w');
    if (tag <= 50) {
      const std::string name = "[EMAIL_" + std::to_string(tag) + "]";
      reply.masks.mapping.emplace(name, "person" + std::to_string(tag) + "@example.org");
      text += name;
    }
  }
  text.resize(16000);
  for (std::size_t at = 0; at < text.size(); at += 8) reply.pieces.push_back(text.substr(at, 8));
  return reply;
}

// Time for the pieces in one tenth of the reply: the first tenth (range 0) against the last (range 9).
void BM_PutBackPerPiece(benchmark::State& state) {
  const Reply reply = makeReply();
  const std::size_t tenth = reply.pieces.size() / 10;
  const auto from = static_cast<std::size_t>(state.range(0)) * tenth;
  for (auto _ : state) {
    state.PauseTiming();
    StreamingRestore streaming([&](std::string_view text) { return reply.masks.restore(text); });
    for (std::size_t i = 0; i < from; ++i) streaming.append(reply.pieces[i]);
    state.ResumeTiming();
    for (std::size_t i = from; i < from + tenth; ++i) benchmark::DoNotOptimize(streaming.append(reply.pieces[i]).size());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tenth));
}
BENCHMARK(BM_PutBackPerPiece)->Arg(0)->Arg(9);

// The app's work per piece: the event added with details put back, and the shown text brought up to date
// from where it changed. Time for the pieces of one tenth of the reply: the first (range 0) against the
// last (range 9).
void BM_StreamedPiece(benchmark::State& state) {
  const Reply reply = makeReply();
  const std::size_t tenth = reply.pieces.size() / 10;
  const auto from = static_cast<std::size_t>(state.range(0)) * tenth;
  const Date opened{};
  const auto apply = [](StreamingReply& streaming, std::string& shown, const std::string& piece) {
    StreamingReply::catchUp(shown, streaming.answer(), streaming.add(StreamEvent::text(piece), Date{}).from);
  };
  for (auto _ : state) {
    state.PauseTiming();
    StreamingReply streaming([&](std::string_view text) { return reply.masks.restore(text); }, opened);
    std::string shown;
    for (std::size_t i = 0; i < from; ++i) apply(streaming, shown, reply.pieces[i]);
    state.ResumeTiming();
    for (std::size_t i = from; i < from + tenth; ++i) apply(streaming, shown, reply.pieces[i]);
    benchmark::DoNotOptimize(shown.size());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tenth));
}
BENCHMARK(BM_StreamedPiece)->Arg(0)->Arg(9);

}  // namespace
