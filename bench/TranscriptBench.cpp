// The chat list and chat search over a large history: 1,000 saved chats of 200 messages each (about
// 70 KB of JSON per chat, 5% of them locked), listed and searched through the transcript store, which
// reads, opens and decodes every file on each call. The steps of one listing are also timed on their own
// (reading the files, opening them, parsing the JSON, decoding the records) so the share of each can be
// read off, and so is one save of a 200-message chat, which looks at the file it replaces first.
//
// The folder is made once per run in the temporary folder and removed at exit.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BenchText.hpp"
#include "Platform/Files.hpp"
#include "Platform/Json.hpp"
#include "Records/Conversation.hpp"
#include "Records/SealedRecordFile.hpp"
#include "Records/SecretBox.hpp"
#include "Records/TranscriptStore.hpp"
#include "Retrieval/ChatWordIndex.hpp"

namespace {

using namespace sundrelane;
namespace fs = std::filesystem;

constexpr int kChats = 1000;
constexpr int kMessagesPerChat = 200;
constexpr int kLockedEvery = 20;  // every 20th chat is locked: 50 of 1,000

using bench_text::sentence;

Conversation makeChat(std::mt19937& random, int number) {
  const Date start = Date{std::chrono::seconds{1772357400 - number * 3600}};
  Conversation conversation = Conversation::make(Uuid::random(), "Chat about " + sentence(random, 20), start,
                                                 Sensitivity::normal, {}, std::nullopt, std::nullopt);
  for (int i = 0; i < kMessagesPerChat; ++i) {
    const bool user = i % 2 == 0;
    conversation.messages.push_back(
        ChatMessage{user ? Role::user : Role::assistant, sentence(random, user ? 120 : 580), std::nullopt, std::nullopt});
  }
  conversation.updatedAt = start + std::chrono::seconds{number % 97};
  conversation.formatVersion = 1;
  return conversation;
}

struct History {
  Crypto::SecureBytes key = SecretBox::generateKey();
  SecretBox box{key};
  fs::path folder;
  std::vector<Uuid> openIDs;
  Conversation sample;
  std::int64_t bytesOnDisk = 0;

  History() {
    std::string pattern = (fs::temp_directory_path() / "transcript-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = fs::path(pattern) / "Transcripts";
    TranscriptStore store(folder, box);
    std::mt19937 random(7);
    const LockRecord record{1, 600000, Bytes(16, 1), Bytes(60, 2), 200000, Bytes(16, 3), Bytes(60, 4)};
    const Crypto::SecureBytes chatKey = SecretBox::generateKey();
    for (int n = 0; n < kChats; ++n) {
      const Conversation conversation = makeChat(random, n);
      if (n % kLockedEvery == 0) {
        store.saveLocked(conversation, record, chatKey, n % 40 == 0);
        continue;
      }
      // Open chats are written straight, without the store's flush to disk, to keep the set-up short;
      // the files are the ones `save` would write, with their own spread of update times.
      const std::string context = conversation.id.string();
      const Bytes sealed = SealedRecordFile::seal(box, context, conversation);
      std::ofstream(folder / (context + ".sundrelane"), std::ios::binary)
          .write(reinterpret_cast<const char*>(sealed.data()), static_cast<std::streamsize>(sealed.size()));
      openIDs.push_back(conversation.id);
      if (n == 1) sample = conversation;
    }
    for (const auto& entry : fs::directory_iterator(folder)) bytesOnDisk += static_cast<std::int64_t>(entry.file_size());
  }
  ~History() { fs::remove_all(folder.parent_path()); }
};

History& history() {
  static History instance;
  return instance;
}

void ListAll(benchmark::State& state) {
  History& h = history();
  TranscriptStore store(h.folder, h.box);
  for (auto _ : state) {
    const auto chats = store.listAll();
    if (chats.size() != kChats) state.SkipWithError("not every chat was listed");
    benchmark::DoNotOptimize(chats.data());
  }
  state.SetBytesProcessed(state.iterations() * h.bytesOnDisk);
}

void List(benchmark::State& state) {
  History& h = history();
  TranscriptStore store(h.folder, h.box);
  for (auto _ : state) benchmark::DoNotOptimize(store.list().data());
  state.SetBytesProcessed(state.iterations() * h.bytesOnDisk);
}

// A word found in no chat (the whole history is scanned) and one found in every chat.
void Search(benchmark::State& state, const std::string& query) {
  History& h = history();
  TranscriptStore store(h.folder, h.box);
  for (auto _ : state) benchmark::DoNotOptimize(store.search(query).data());
  state.SetBytesProcessed(state.iterations() * h.bytesOnDisk);
}

// The steps of a listing, each over every open chat file.
void StepReadFiles(benchmark::State& state) {
  History& h = history();
  for (auto _ : state)
    for (const Uuid& id : h.openIDs) benchmark::DoNotOptimize(Files::readFile(h.folder / (id.string() + ".sundrelane")));
}

void StepReadAndOpen(benchmark::State& state) {
  History& h = history();
  for (auto _ : state)
    for (const Uuid& id : h.openIDs) {
      const auto content = Files::readFile(h.folder / (id.string() + ".sundrelane"));
      benchmark::DoNotOptimize(h.box.open(bytesOf(*content), id.string()));
    }
}

void StepReadOpenAndParse(benchmark::State& state) {
  History& h = history();
  for (auto _ : state)
    for (const Uuid& id : h.openIDs)
      benchmark::DoNotOptimize(SealedRecordFile::read(h.folder / (id.string() + ".sundrelane"), h.box, id.string()));
}

void StepReadOpenParseAndDecode(benchmark::State& state) {
  History& h = history();
  for (auto _ : state)
    for (const Uuid& id : h.openIDs) {
      const auto json = SealedRecordFile::read(h.folder / (id.string() + ".sundrelane"), h.box, id.string());
      benchmark::DoNotOptimize(Json::decode<Conversation>(*json));
    }
}

// One save of a 200-message chat into the large folder (looks at the old file, seals, writes, flushes).
void SaveOneChat(benchmark::State& state) {
  History& h = history();
  TranscriptStore store(h.folder, h.box);
  for (auto _ : state) store.save(h.sample);
}

// The same save by a store that keeps the chat's words beside it, as the app's does.
void SaveOneChatKeepingWords(benchmark::State& state) {
  History& h = history();
  TranscriptStore store(h.folder, h.box, TranscriptStore::Clock(), ChatWordIndex::keptWords());
  for (auto _ : state) store.save(h.sample);
}

}  // namespace

BENCHMARK(ListAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(List)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Search, absent, std::string("zebra crossing"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Search, everywhere, std::string("Garden"))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StepReadFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StepReadAndOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StepReadOpenAndParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StepReadOpenParseAndDecode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SaveOneChat)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SaveOneChatKeepingWords)->Unit(benchmark::kMillisecond)->Iterations(20);
