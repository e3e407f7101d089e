// The costs of the sealed records: one password derivation of a chat lock, and a 10 MB conversation
// sealed into its file and read back through its JSON and the sealed file layer, beside raw AES-256-GCM
// over the same bytes, so the share of JSON and file work can be read off. The save of that chat through the
// transcript store (which looks at the file it replaces first) is set beside a plain durable replacement of
// a file with the same number of bytes, the floor that no save goes under.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "Platform/Crypto.hpp"
#include "Platform/Files.hpp"
#include "Platform/Json.hpp"
#include "Records/ChatLock.hpp"
#include "Records/Conversation.hpp"
#include "Records/SealedRecordFile.hpp"
#include "Records/SecretBox.hpp"
#include "Records/TranscriptStore.hpp"

namespace {

using namespace sundrelane;
namespace fs = std::filesystem;

constexpr std::size_t kConversationBytes = 10 * 1000 * 1000;

void PasswordDerivation(benchmark::State& state) {
  const Bytes salt = Crypto::randomBytes(16);
  const auto iterations = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ChatLock::derive("correct horse battery staple", salt, iterations));
}

// A chat of about 10 MB of JSON: a thousand messages of mixed text, every second one with sources.
struct Chat {
  Crypto::SecureBytes key = SecretBox::generateKey();
  SecretBox box{key};
  Conversation conversation = Conversation::started(false, false);
  std::string context = conversation.id.string();
  std::string json;
  fs::path folder;
  fs::path file;

  Chat() {
    const std::string paragraph =
        "Plans for the spring: the garden beds, the trip north (\"maybe\"), and the reading list — ünïcödé ✓.\n";
    std::size_t total = 0;
    for (int i = 0; total < kConversationBytes; ++i) {
      ChatMessage message{i % 2 == 0 ? Role::user : Role::assistant, {}, std::nullopt, std::nullopt};
      while (message.content.size() < 10000) message.content += paragraph;
      if (i % 2 == 1) message.sources = std::vector<std::string>{"places/north", "home/garden"};
      total += message.content.size();
      conversation.messages.push_back(std::move(message));
    }
    conversation.formatVersion = 1;
    json = Json::dump(conversation);
    std::string pattern = (fs::temp_directory_path() / "records-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    file = folder / (context + ".sundrelane");
    SealedRecordFile::write(file, box, context, conversation);
  }
  ~Chat() { fs::remove_all(folder); }
};

Chat& chat() {
  static Chat instance;
  return instance;
}

void ConversationEncodeAndSeal(benchmark::State& state) {
  Chat& c = chat();
  for (auto _ : state) benchmark::DoNotOptimize(SealedRecordFile::seal(c.box, c.context, c.conversation));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.json.size()));
}

void ConversationSealToFile(benchmark::State& state) {
  Chat& c = chat();
  for (auto _ : state) SealedRecordFile::write(c.file, c.box, c.context, c.conversation);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.json.size()));
}

void ConversationOpenFromFile(benchmark::State& state) {
  Chat& c = chat();
  for (auto _ : state) {
    const auto json = SealedRecordFile::read(c.file, c.box, c.context);
    benchmark::DoNotOptimize(Json::decode<Conversation>(*json));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.json.size()));
}

void RawAESGCMSeal(benchmark::State& state) {
  Chat& c = chat();
  const Bytes plain = bytesOf(c.json);
  for (auto _ : state) benchmark::DoNotOptimize(Crypto::sealAESGCM(c.key.bytes(), plain, c.context));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(plain.size()));
}

void RawAESGCMOpen(benchmark::State& state) {
  Chat& c = chat();
  const Bytes sealed = Crypto::sealAESGCM(c.key.bytes(), bytesOf(c.json), c.context);
  for (auto _ : state) benchmark::DoNotOptimize(Crypto::openAESGCM(c.key.bytes(), sealed, c.context));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.json.size()));
}

// One save of the 10 MB chat over its earlier file: the look at that file, encoding, sealing, the durable
// replacement.
void SaveBigChat(benchmark::State& state) {
  Chat& c = chat();
  TranscriptStore store(c.folder / "Transcripts", c.box);
  store.save(c.conversation);
  for (auto _ : state) store.save(c.conversation);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.json.size()));
}

// The floor of a save: the same number of bytes written to a new file, flushed, renamed over the old one
// and the folder flushed.
void PlainDurableReplace(benchmark::State& state) {
  Chat& c = chat();
  const std::string bytes(c.json.size() + Crypto::kSealOverhead, 'x');
  const fs::path file = c.folder / "plain";
  for (auto _ : state) Files::replaceAtomically(file, bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.json.size()));
}

}  // namespace

BENCHMARK(PasswordDerivation)
    ->Arg(sundrelane::ChatLock::passwordIterations)
    ->Arg(sundrelane::ChatLock::recoveryIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(ConversationEncodeAndSeal)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(ConversationSealToFile)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(ConversationOpenFromFile)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(RawAESGCMSeal)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(RawAESGCMOpen)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(SaveBigChat)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(PlainDurableReplace)->Unit(benchmark::kMillisecond)->MinTime(1);
