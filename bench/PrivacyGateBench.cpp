// The privacy gate over a large request: 40 messages of 100,000 characters in all (a system message with
// Library pages and attachments, then a long conversation), with e-mail addresses, phone numbers, card
// numbers, names, hide-list terms and text that looks like a tag spread through it. A send that uses the
// Library evaluates twice and masks once, so these are the costs a cloud send adds before it leaves.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "Guard/PrivacyGate.hpp"

namespace {

using namespace sundrelane;

constexpr std::size_t kRequestCharacters = 100000;
constexpr std::size_t kMessages = 40;

class CloudProvider final : public LLMProvider {
 public:
  std::string id() const override { return "anthropic"; }
  std::string displayName() const override { return "Anthropic"; }
  bool isLocal() const override { return false; }
  void stream(const ChatRequest&, const TextSink&, std::stop_token) const override {}
};

std::vector<ChatMessage> largeRequest() {
  static const char* const sentences[] = {
      "We met Margaret Hughes in London to talk about the Acme contract and the next quarter. ",
      "Write to margaret.hughes@example.com or call (555) 123-4567 before Friday. ",
      "The plan has three parts, and the second one matters most for the team. ",
      "Project Falcon ships when the review is done; keep [DRAFT_1] and [literal: as they are. ",
      "The card 4111 1111 1111 1111 was charged twice, so ask the bank about it. ",
      "Notes from the meeting are in the Library under Planning, with the open questions. ",
      "Server 192.168.1.20 answers slowly after the update; the logs say nothing useful. ",
      "Dates move and names change: write them down where you can find them again. ",
  };
  std::vector<ChatMessage> messages;
  std::size_t sentence = 0;
  for (std::size_t i = 0; i < kMessages; ++i) {
    // The system message holds a quarter of the text, as Library pages and attachments do.
    const std::size_t share = i == 0 ? kRequestCharacters / 4 : (kRequestCharacters * 3 / 4) / (kMessages - 1);
    std::string content;
    while (content.size() < share) content += sentences[sentence++ % std::size(sentences)];
    messages.push_back({i == 0 ? Role::system : i % 2 == 1 ? Role::user : Role::assistant, content, std::nullopt, std::nullopt});
  }
  return messages;
}

PrivacyGate gate() {
  return PrivacyGate(PIIDetector(true, HideList{HideList::currentVersion, {"Acme", "Project Falcon"}, {"London"}, true}));
}

std::int64_t bytesOf(const std::vector<ChatMessage>& messages) {
  std::int64_t total = 0;
  for (const ChatMessage& message : messages) total += static_cast<std::int64_t>(message.content.size());
  return total;
}

void Evaluate(benchmark::State& state) {
  const std::vector<ChatMessage> messages = largeRequest();
  const PrivacyGate privacy = gate();
  const CloudProvider provider;
  for (auto _ : state) benchmark::DoNotOptimize(privacy.evaluate(messages, Sensitivity::normal, provider));
  state.SetBytesProcessed(state.iterations() * bytesOf(messages));
}

void Redact(benchmark::State& state) {
  const std::vector<ChatMessage> messages = largeRequest();
  const PrivacyGate privacy = gate();
  for (auto _ : state) benchmark::DoNotOptimize(privacy.redact(messages));
  state.SetBytesProcessed(state.iterations() * bytesOf(messages));
}

BENCHMARK(Evaluate)->Unit(benchmark::kMillisecond);
BENCHMARK(Redact)->Unit(benchmark::kMillisecond);

}  // namespace
