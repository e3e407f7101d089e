#pragma once

// What the tests of the app model's chat operations share: a model over a temporary settings file and an
// in-memory keychain, and helpers that run the event loop while tasks finish.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "App/App.hpp"
#include "AppModel/AppModel.hpp"
#include "FakeTimers.hpp"
#include "Models/EmbeddingProvider.hpp"
#include "Platform/NetworkGate.hpp"
#include "Records/InMemoryKeychain.hpp"
#include "Records/SecretBox.hpp"
#include "support/TempDir.hpp"
#include "support/TestHttpServer.hpp"

namespace orvik::test {

inline sundrelane::ChatMessage user(std::string text) { return {sundrelane::Role::user, std::move(text), {}, {}}; }
inline sundrelane::ChatMessage assistant(std::string text) {
  return {sundrelane::Role::assistant, std::move(text), {}, {}};
}

// A to-do made now, for `assignee` when given, done or not.
inline sundrelane::TodoItem todo(std::string text, std::optional<std::string> assignee = std::nullopt, bool done = false) {
  sundrelane::TodoItem item =
      sundrelane::TodoItem::make(std::move(text), std::nullopt, std::nullopt, std::move(assignee), sundrelane::currentDate());
  item.done = done;
  return item;
}

inline std::vector<std::string> textsOf(const std::vector<sundrelane::TodoItem>& items) {
  std::vector<std::string> out;
  for (const sundrelane::TodoItem& item : items) out.push_back(item.text);
  return out;
}

inline sundrelane::Conversation chatWith(std::vector<sundrelane::ChatMessage> messages, std::string title = "Chat") {
  sundrelane::Conversation c = sundrelane::Conversation::started(false, false);
  c.title = std::move(title);
  c.messages = std::move(messages);
  return c;
}

// The local model server's "api/show" answer for the model named in `request`: an embedding model when the
// name holds "embed", else a chat model.
inline Response capabilitiesByName(const Request& request) {
  const bool embeds = request.body.find("embed") != std::string::npos;
  return Response::text(embeds ? R"({"capabilities":["embedding"]})" : R"({"capabilities":["completion"]})",
                        "application/json");
}

// Runs the event loop until `done` holds or `limit` has passed; gives `done()`.
template <class Done>
bool waitUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < limit.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// Lets queued events and short thread-pool work run for a moment.
// What `model` would send for `text` (AppModel::previewHiding), waited for; a failure fails the test.
inline sundrelane::ReviewOutcome::Preview previewOf(AppModel& model, std::string text) {
  return QCoro::waitFor([](AppModel& m, std::string t) -> QCoro::Task<sundrelane::ReviewOutcome::Preview> {
    auto masked = co_await m.sending().previewHiding(std::move(t));
    EXPECT_TRUE(masked.ok()) << (masked.ok() ? "" : masked.error().sentence());
    co_return masked.ok() ? std::move(masked).value() : sundrelane::ReviewOutcome::Preview{};
  }(model, std::move(text)));
}

inline void settle(std::chrono::milliseconds time = std::chrono::milliseconds(100)) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < time.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// An embedder that holds every call until released, so a search can be caught while it runs.
class HeldEmbedder final : public sundrelane::EmbeddingProvider {
 public:
  std::string id() const override { return "held"; }
  bool isLocal() const override { return true; }
  float minimumSimilarity() const override { return 0.0f; }
  std::vector<std::vector<float>> embed(const std::vector<std::string>& texts, std::stop_token) const override {
    ++calls;
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::vector<std::vector<float>>(texts.size(), std::vector<float>{1.0f, 0.0f});
  }
  mutable std::atomic<int> calls{0};
  std::atomic<bool> released{false};
};

class ChatModelTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::shared_ptr<sundrelane::InMemoryKeychain> memory = std::make_shared<sundrelane::InMemoryKeychain>();
  std::shared_ptr<FakeTimers::Clock> clock = std::make_shared<FakeTimers::Clock>();
  // The VPN state the fixture's models read; a test changes it whenever it likes.
  std::shared_ptr<std::atomic<sundrelane::VPNStatus>> vpn =
      std::make_shared<std::atomic<sundrelane::VPNStatus>>(sundrelane::VPNStatus::unknown);
  // What the fixture's models make their providers with; a test replaces it whenever it likes.
  ProviderFactory providerFactory = &sundrelane::makeProvider;

 private:
  // The App made beside each model the fixture makes, as main() makes one: the feature states, the open
  // chats among them, live there. Let go before the models (~ChatModelTest).
  std::vector<std::pair<QPointer<AppModel>, std::unique_ptr<App>>> apps_;

 protected:
  std::unique_ptr<AppModel> model = makeModel();

  ~ChatModelTest() override { apps_.clear(); }

  // The services of a test model: the fake clock, the fixture's provider factory and the local server at
  // `localServer` (where by default nothing listens, so it is "not running" unless a test says otherwise).
  Services testServices(std::string localServer = "http://127.0.0.1:9") {
    Services services;
    services.providerFactory = [this](sundrelane::ProviderKind kind, const std::optional<std::string>& key) {
      return providerFactory(kind, key);
    };
    services.localServerURL = std::move(localServer);
    services.timers = std::make_unique<FakeTimers>(clock);
    services.vpnStatus = [vpn = vpn] { return vpn->load(); };
    // One round per derivation keeps locking quick; the real counts have a test of their own.
    services.lockCost = {1, 1};
    return services;
  }

  std::unique_ptr<AppModel> makeModel(Services services) {
    auto m = std::make_unique<AppModel>(std::make_shared<sundrelane::SettingsStore>(dir / "settings.json"),
                                        std::move(services));
    m->keychain = sundrelane::KeychainStore("test.service", memory);
    appOf(*m);
    return m;
  }
  std::unique_ptr<AppModel> makeModel(std::string localServer = "http://127.0.0.1:9") {
    return makeModel(testServices(std::move(localServer)));
  }

  std::shared_ptr<sundrelane::TranscriptStore> openStore() {
    auto store = std::make_shared<sundrelane::TranscriptStore>(dir / "Transcripts",
                                                               sundrelane::SecretBox(sundrelane::SecretBox::generateKey()));
    model->setStore(store);
    return store;
  }

  void waitForSaves() {
    waitUntil([&] { return !model->chats().isSavingConversations(); }, std::chrono::seconds(10));
  }

 public:
  // The App of `of`: the one made with it, or one made now for a model the fixture did not make.
  App& appOf(AppModel& of) {
    std::erase_if(apps_, [](const auto& made) { return !made.first; });
    for (auto& [made, app] : apps_)
      if (made.data() == &of) return *app;
    apps_.emplace_back(QPointer<AppModel>(&of), std::make_unique<App>(of));
    return *apps_.back().second;
  }
  // The App of the current model.
  App& top() { return appOf(*model); }
  CalendarState& calendar() { return top().calendar(); }
  LibraryState& library() { return top().library(); }
  LocksState& locks() { return top().locks(); }
  ModelsState& models() { return top().models(); }
  ChatsState& chats() { return top().chats(); }
  SendState& sending() { return top().sending(); }
  GuardState& guard() { return top().guard(); }
  PaletteState& palette() { return top().palette(); }

 protected:
  void TearDown() override { sundrelane::NetworkGate::shared().configure(false, sundrelane::VPNStatus::unknown); }
};

}  // namespace orvik::test
