// The chat list of a long-kept history: 10,000 saved chats of 2 to 40 messages (about 9 KB of JSON on
// average, 5% of them locked), listed through the transcript store, whole (every chat decoded with its
// messages) and as summaries (the fields a row shows), beside the plain baseline of the same run: every
// chat file read on as many threads as the store uses (ParallelRead). The counters print each listing
// against that read (xParallelRead), measured in the same iteration. ReadOpenAndCheckSyntax is the floor
// of a listing that decides as strictly as the whole one: each file read, opened and its JSON syntax
// checked, nothing built. The summaries are listed from a folder as the app leaves it, with each open chat's
// words kept beside its summary; ChatWordsAtStart reads those words for every chat, or (madeFromChats) reads
// every chat whole to make them.
//
// The folder is made once per run in the temporary folder and removed at exit. The page cache is warm.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LargeCase.hpp"
#include "Platform/Files.hpp"
#include "Records/Conversation.hpp"
#include "Records/SealedRecordFile.hpp"
#include "Records/SecretBox.hpp"
#include "Records/TranscriptStore.hpp"
#include "Retrieval/ChatWordIndex.hpp"

namespace {

using namespace sundrelane;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kChats = 10000;

struct History {
  Crypto::SecureBytes key = SecretBox::generateKey();
  SecretBox box{key};
  large_case::TempFolder root{"chatlist-bench"};
  fs::path folder = root.path() / "Transcripts";
  std::vector<fs::path> files;

  History() {
    large_case::writeChats(folder, box, kChats);
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  }

  // Every chat file read whole, on as many threads as a listing uses; with `check`, also opened and its
  // text run through the JSON parser's syntax check alone (no document built): the floor of any reading
  // that must keep and leave out the chats the whole reading does.
  void parallelRead(bool check = false) const {
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
      for (std::size_t i; (i = next++) < files.size();) {
        if (!check) {
          benchmark::DoNotOptimize(Files::readFile(files[i]));
          continue;
        }
        const std::string context = files[i].stem().string();
        const auto text = SealedRecordFile::readText(files[i], box, context);
        benchmark::DoNotOptimize(nlohmann::json::accept(*text));
      }
    };
    const unsigned threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
  }
};

History& history() {
  static History instance;
  return instance;
}

template <class Work>
double secondsOf(Work&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void ChatFilesParallelRead(benchmark::State& state) {
  History& h = history();
  for (auto _ : state) state.SetIterationTime(secondsOf([&] { h.parallelRead(); }));
}

void ChatFilesReadOpenAndCheckSyntax(benchmark::State& state) {
  History& h = history();
  for (auto _ : state) state.SetIterationTime(secondsOf([&] { h.parallelRead(true); }));
}

// Times `listing` against the parallel read, both in every iteration.
template <class Listing>
void againstRead(benchmark::State& state, Listing&& listing) {
  History& h = history();
  double listings = 0;
  double reads = 0;
  for (auto _ : state) {
    reads += secondsOf([&] { h.parallelRead(); });
    const double seconds = secondsOf(listing);
    state.SetIterationTime(seconds);
    listings += seconds;
  }
  state.counters["xParallelRead"] = listings / reads;
}

void ChatListAll(benchmark::State& state) {
  TranscriptStore store(history().folder, history().box);
  againstRead(state, [&] {
    const auto chats = store.listAll();
    if (chats.size() != kChats) std::abort();
  });
}

// A store as the app's, which keeps each open chat's words beside its summary.
TranscriptStore& wordedStore() {
  static TranscriptStore store(history().folder, history().box, TranscriptStore::Clock(), ChatWordIndex::keptWords());
  return store;
}

// The open chats, their words kept: the folder as the app leaves it.
const std::vector<Uuid>& openChats() {
  static const std::vector<Uuid> ids = [] {
    std::vector<Uuid> open;
    for (const StoredChatSummary& chat : wordedStore().listSummaries())
      if (const ChatSummary* summary = chat.summary()) open.push_back(summary->id);
    for (const Uuid& id : open) wordedStore().words(id);
    return open;
  }();
  return ids;
}

void ChatListSummaries(benchmark::State& state) {
  openChats();
  againstRead(state, [&] {
    const auto chats = wordedStore().listSummaries();
    if (chats.size() != kChats) std::abort();
  });
}

// What a start reads to find every chat not in memory by its words, on as many threads as a listing uses:
// the words kept beside each chat, or (madeFromChats) each chat read whole and its words made.
void ChatWordsAtStart(benchmark::State& state, bool kept) {
  const std::vector<Uuid>& ids = openChats();
  TranscriptStore& store = wordedStore();
  againstRead(state, [&] {
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
      for (std::size_t i; (i = next++) < ids.size();) {
        if (!kept) {
          benchmark::DoNotOptimize(ChatWordIndex::made(store.load(ids[i])));
          continue;
        }
        const std::optional<nlohmann::json> words = store.words(ids[i]);
        if (!words) std::abort();
        benchmark::DoNotOptimize(ChatWordIndex::keptEntry(*words, ids[i]));
      }
    };
    const unsigned threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
  });
}

}  // namespace

BENCHMARK(ChatFilesParallelRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(ChatFilesReadOpenAndCheckSyntax)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(ChatListAll)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(ChatListSummaries)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_CAPTURE(ChatWordsAtStart, kept, true)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_CAPTURE(ChatWordsAtStart, madeFromChats, false)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
