// Reading streamed model replies: splitting a 50 MB newline-delimited JSON reply into lines, decoding those
// lines into reply events as the local model server client does, and the time from a stop request to the
// return of a stream call that is waiting on a stalled reply.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "Models/OllamaProvider.hpp"
#include "Platform/HostResolver.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/LineSplitter.hpp"
#include "support/TestHttpServer.hpp"

namespace {

using namespace std::chrono_literals;
using sundrelane::LineSplitter;
using sundrelane::OllamaProvider;

constexpr std::size_t kStreamBytes = 50u * 1024 * 1024;
constexpr std::size_t kPieceBytes = 16 * 1024;  // what one read of the HTTP layer typically hands out

// A reply as the local server writes it: mostly one-token content lines, some thinking lines.
const std::string& replyStream() {
  static const std::string stream = [] {
    const std::string content =
        R"({"model":"qwen3:8b","created_at":"2025-06-01T10:00:00.123456789Z","message":{"role":"assistant","content":" word"},"done":false})"
        "\n";
    const std::string thinking =
        R"({"model":"qwen3:8b","created_at":"2025-06-01T10:00:00.123456789Z","message":{"role":"assistant","content":"","thinking":" Let me think about \u00e9t\u00e9."},"done":false})"
        "\n";
    std::string text;
    text.reserve(kStreamBytes + content.size());
    for (std::size_t i = 0; text.size() < kStreamBytes; ++i) text += i % 5 == 0 ? thinking : content;
    return text;
  }();
  return stream;
}

template <typename OnLine>
void splitInPieces(const std::string& stream, OnLine&& onLine) {
  LineSplitter splitter;
  const LineSplitter::LineSink sink = onLine;
  for (std::size_t at = 0; at < stream.size(); at += kPieceBytes)
    splitter.feed(std::string_view(stream).substr(at, kPieceBytes), sink);
  splitter.finish(sink);
}

void BM_LineSplitter(benchmark::State& state) {
  const std::string& stream = replyStream();
  for (auto _ : state) {
    std::size_t lines = 0;
    splitInPieces(stream, [&](std::string_view) { ++lines; });
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_LineSplitter)->Unit(benchmark::kMillisecond);

void BM_NDJSONDecoding(benchmark::State& state) {
  const std::string& stream = replyStream();
  for (auto _ : state) {
    std::size_t events = 0;
    splitInPieces(stream, [&](std::string_view line) {
      if (OllamaProvider::event(line)) ++events;
    });
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_NDJSONDecoding)->Unit(benchmark::kMillisecond);

// Streams a chat whose reply stalls after its first line, asks for a stop once that line has arrived, and
// times from the stop request to the return of streamEvents.
void BM_StopToReturn(benchmark::State& state) {
  orvik::test::TestHttpServer server;
  server.route("POST", "/api/chat",
               orvik::test::Response::chunked(
                   {{R"({"message":{"role":"assistant","content":"Hi"},"done":false})" "\n"}, {"", 10min}}));
  const OllamaProvider provider(server.baseURL(), 16384, 300s, std::make_shared<sundrelane::SystemHostResolver>());
  sundrelane::ChatRequest request;
  request.model = "qwen3:8b";
  request.messages = {{sundrelane::Role::user, "hello", std::nullopt, std::nullopt}};
  request.maxTokens = 256;

  for (auto _ : state) {
    std::stop_source stop;
    std::promise<void> firstEvent;
    std::atomic<std::chrono::steady_clock::time_point> returned{};
    bool signalled = false;
    std::thread streaming([&] {
      try {
        provider.streamEvents(
            request,
            [&](const sundrelane::StreamEvent&) {
              if (!std::exchange(signalled, true)) firstEvent.set_value();
            },
            stop.get_token());
      } catch (const sundrelane::HttpError&) {
      }
      returned = std::chrono::steady_clock::now();
    });
    firstEvent.get_future().wait();
    const auto requested = std::chrono::steady_clock::now();
    stop.request_stop();
    streaming.join();
    state.SetIterationTime(std::chrono::duration<double>(returned.load() - requested).count());
  }
}
BENCHMARK(BM_StopToReturn)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace
