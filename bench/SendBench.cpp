// Sending a chat message: the work before the provider is called.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Models/LLMProvider.hpp"
#include "Records/Attachment.hpp"
#include "Sending/SendRules.hpp"

using namespace sundrelane;

namespace {

class NullProvider final : public LLMProvider {
 public:
  explicit NullProvider(bool local) : local_(local) {}
  std::string id() const override { return local_ ? "ollama" : "anthropic"; }
  std::string displayName() const override { return "Null"; }
  bool isLocal() const override { return local_; }
  void stream(const ChatRequest&, const TextSink&, std::stop_token) const override {}

 private:
  bool local_;
};

// A chat of 40 messages with one 24,000-character document.
Conversation fortyMessageChat() {
  Conversation chat = Conversation::started(false, false);
  for (int i = 0; i < 40; ++i)
    chat.messages.push_back({i % 2 ? Role::assistant : Role::user,
                             "Message " + std::to_string(i) + ": " + std::string(300, 'a') + " about the garden plan.",
                             std::nullopt, std::nullopt});
  std::string document;
  while (document.size() < 24000) document += "The quarterly report lists sales by region and month. ";
  document.resize(24000);
  chat.attachments = std::vector<Attachment>{Attachment::make(Uuid::random(), "report.txt", document, false)};
  return chat;
}

// Everything send does before the provider is called: the request's two forms, the gate, and the stored
// chat's request messages. Range 0: the local kind (the gate lets it pass); 1: a cloud kind (every message
// and the document are scanned).
void BM_SendUpToTheProviderCall(benchmark::State& state) {
  const bool cloud = state.range(0) == 1;
  const ProviderKind kind = cloud ? ProviderKind::anthropic : ProviderKind::ollama;
  const NullProvider provider(!cloud);
  const Conversation chat = fortyMessageChat();
  HideList hideList;
  hideList.findNames = true;
  for (auto _ : state) {
    const SendRules::Outgoing outgoing = SendRules::outgoing(chat, "What does the report say about March?", kind);
    const OutboundDecision decision =
        SendRules::gate(hideList).evaluate(outgoing.withDocuments, chat.sensitivity, provider);
    benchmark::DoNotOptimize(decision.kind);
    benchmark::DoNotOptimize(SendRules::requestMessages(chat, kind, std::nullopt).size());
  }
}
BENCHMARK(BM_SendUpToTheProviderCall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
