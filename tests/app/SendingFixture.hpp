#pragma once

// What the tests of sending and of chat locks share: a provider whose reply stream follows a script (so a
// reply can be held half-way, failed or let end), and a chat model wired to it.
#include <QCoroTask>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "ChatModelFixture.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/Workspace.hpp"
#include "Models/LLMProvider.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderKind.hpp"
#include "Platform/HttpError.hpp"
#include "Retrieval/HybridPageSelector.hpp"

namespace orvik::test {

using namespace sundrelane;
using namespace std::chrono_literals;

// One step of a scripted reply stream.
struct Step {
  enum class Kind { text, thinking, hold, fail };
  Kind kind = Kind::text;
  std::string value;
  std::exception_ptr error;
};
inline Step text(std::string piece) { return {Step::Kind::text, std::move(piece), nullptr}; }
inline Step thinking(std::string piece) { return {Step::Kind::thinking, std::move(piece), nullptr}; }
// Waits until the script is released or the stream is stopped.
inline Step hold() { return {Step::Kind::hold, {}, nullptr}; }
template <class Error>
Step fail(Error error) {
  return {Step::Kind::fail, {}, std::make_exception_ptr(error)};
}

// What the scripted providers answer, and what they were asked. Shared by every provider a test makes.
struct Script {
  std::vector<Step> reply{text("Hello.")};
  // The whole answer of a plain request (titles, digests); may wait on the stop token.
  std::function<std::string(const ChatRequest&, std::stop_token)> answer = [](const ChatRequest&, std::stop_token) {
    return std::string("Oslo trip");
  };
  std::atomic<bool> privateFails{false};
  std::atomic<bool> released{false};
  std::atomic<int> verifies{0};

  void record(const ChatRequest& request) {
    std::lock_guard lock(mutex);
    requests.push_back(request);
  }
  std::vector<ChatRequest> seen() {
    std::lock_guard lock(mutex);
    return requests;
  }
  // The requests of replies (not titles or digests).
  std::vector<ChatRequest> replies() {
    std::vector<ChatRequest> out;
    for (auto& request : seen())
      if (request.maxTokens == 4096) out.push_back(request);
    return out;
  }
  // The requests of document digests (neither replies nor titles).
  std::size_t digestRequests() {
    std::size_t count = 0;
    for (auto& request : seen()) count += request.maxTokens != 4096 && request.maxTokens != 60;
    return count;
  }
  void waitReleased(const std::stop_token& stop) const {
    while (!released && !stop.stop_requested()) std::this_thread::sleep_for(1ms);
    if (stop.stop_requested()) throw HttpError(HttpError::Case::cancelled);
  }

  std::mutex mutex;
  std::vector<ChatRequest> requests;
};

class ScriptedStream final : public LLMProvider {
 public:
  ScriptedStream(ProviderKind kind, std::shared_ptr<Script> script) : kind_(kind), script_(std::move(script)) {}
  std::string id() const override { return std::string(rawValue(kind_)); }
  std::string displayName() const override { return "Scripted"; }
  bool isLocal() const override { return kind_ == ProviderKind::ollama; }
  void stream(const ChatRequest& request, const TextSink& onText, std::stop_token stop) const override {
    script_->record(request);
    onText(script_->answer(request, stop));
  }
  void streamEvents(const ChatRequest& request, const EventSink& onEvent, std::stop_token stop) const override {
    script_->record(request);
    for (const Step& step : script_->reply) {
      if (stop.stop_requested()) throw HttpError(HttpError::Case::cancelled);
      switch (step.kind) {
        case Step::Kind::text: onEvent(StreamEvent::text(step.value)); break;
        case Step::Kind::thinking: onEvent(StreamEvent::thinking(step.value)); break;
        case Step::Kind::hold: script_->waitReleased(stop); break;
        case Step::Kind::fail: std::rethrow_exception(step.error);
      }
    }
  }
  void verifyPrivate(const std::string& model, std::stop_token) const override {
    ++script_->verifies;
    if (script_->privateFails) throw PrivateModeError::cannotConfirm(model);
  }

 private:
  ProviderKind kind_;
  std::shared_ptr<Script> script_;
};

// A chat model whose providers are ScriptedStreams sharing `script`, with the local model chosen.
class SendingFixture : public ChatModelTest {
 public:
  std::shared_ptr<Script> script = std::make_shared<Script>();

  SendingFixture() { wire(); }

  // Gives the current model the scripted providers and chooses the local model.
  void wire() {
    providerFactory = [script = script](ProviderKind kind, const std::optional<std::string>& key)
        -> std::unique_ptr<LLMProvider> {
      if (kind != ProviderKind::ollama && !key) return nullptr;
      return std::make_unique<ScriptedStream>(kind, script);
    };
    models().setProviderKind(ProviderKind::ollama);
    models().setModel("qwen3:8b");
    // The scripted local server has answered: its model is known to run here.
    models().setOllamaRunning(true);
    models().setLocalModels({"qwen3:8b"});
  }

  // Chooses a cloud kind whose key (if any) has been read once, so sending decides at once.
  void useCloud(ProviderKind kind = ProviderKind::anthropic, bool withKey = true) {
    if (withKey) memory->store("test.service", "api-key-" + std::string(rawValue(kind)), "sk-test");
    models().setProviderKind(kind);
    QCoro::waitFor(models().apiKey(kind));
  }

  // Adds `chat` at the end of the list and selects it.
  Conversation select(Conversation chat) {
    auto all = model->chats().conversations();
    all.push_back(chat);
    model->chats().setConversations(all);
    model->setSelectedID(chat.id);
    return chat;
  }

  // A Library section "Cooking" with one page about sourdough.
  Uuid openLibrary(std::shared_ptr<HeldEmbedder> embedder = nullptr) {
    const Uuid section = Uuid::random();
    std::filesystem::create_directories(dir / "Library");
    std::ofstream(dir / "Library" / "sourdough.md") << "# Sourdough\nFeed the sourdough starter daily with flour.\n";
    Workspace workspace;
    workspace.id = section;
    workspace.name = "Cooking";
    library().setWorkspaces({workspace});
    library().setKbs({{section, std::make_shared<KnowledgeBase>(dir / "Library")}});
    if (embedder) library().setPageSelectors({{section, std::make_shared<HybridPageSelector>(embedder)}});
    return section;
  }

  bool idle() const { return !model->sending().reply().isStreaming() && !model->sending().isRetrieving() && !model->sending().isDigesting(); }
  void waitIdle() { ASSERT_TRUE(waitUntil([&] { return idle(); })) << "the pipeline never came to rest"; }

  // The open chat `id` as the model holds it now.
  Conversation chat(const Uuid& id) const {
    for (const auto& c : model->chats().conversations())
      if (c.id == id) return c;
    ADD_FAILURE() << "no chat " << id.string();
    return {};
  }
};

}  // namespace orvik::test
