// The models' state on its own: the API keys in the keychain, the local server's answer, the settings it
// reads and writes, and its downloads' sentences. A context of its own, a loopback server, no app model,
// no window.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include "ChatModelFixture.hpp"
#include "NoticeLog.hpp"
#include "LoopbackModelServer.hpp"
#include "Models/ModelsState.hpp"
#include "support/FileText.hpp"

namespace models_state_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;

namespace {

class ModelsStateTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::shared_ptr<FakeTimers::Clock> clock = std::make_shared<FakeTimers::Clock>();
  std::shared_ptr<InMemoryKeychain> memory = std::make_shared<InMemoryKeychain>();
  std::optional<KeychainStore> keychain = KeychainStore("test.service", memory);
  // The keys the providers were made with, in order.
  std::vector<std::optional<std::string>> keys;
  NoticeLog log;
  std::vector<std::string>& errors = log.errors;
  std::vector<std::string>& notices = log.infos;

  std::unique_ptr<ModelsState> make(std::string localServer = "http://127.0.0.1:9") {
    AppContext context = log.context();
    context.settings = std::make_shared<SettingsStore>(dir / "settings.json");
    context.timers = std::make_shared<FakeTimers>(clock);
    ModelsState::Reach reach;
    reach.providerFactory = [this](ProviderKind kind, const std::optional<std::string>& key) {
      keys.push_back(key);
      return makeProvider(kind, key);
    };
    reach.localServerURL = std::move(localServer);
    reach.hostResolver = std::make_shared<SystemHostResolver>();
    reach.keychain = [this] { return keychain; };
    auto state = std::make_unique<ModelsState>(std::move(context), std::move(reach));
    return state;
  }

  std::unique_ptr<ModelsState> models = make();

  std::optional<std::map<std::string, std::string>> stored(const std::string& key) {
    return SettingsStore(dir / "settings.json").readDictionary(key);
  }
};

}  // namespace

TEST_F(ModelsStateTest, KeyStateTellsASavedKeyFromNoneAndFromAKeychainThatCannotBeAsked) {
  EXPECT_EQ(QCoro::waitFor(models->keyState(ProviderKind::openai)), ModelSource::KeyState::missing);
  memory->store("test.service", "api-key-openai", "sk-1");
  EXPECT_EQ(QCoro::waitFor(models->keyState(ProviderKind::openai)), ModelSource::KeyState::saved);
  memory->setFailure(InMemoryKeychain::Operation::lookup, KeychainError(KeychainError::Case::locked));
  memory->setFailure(InMemoryKeychain::Operation::contains, KeychainError(KeychainError::Case::locked));
  EXPECT_EQ(QCoro::waitFor(models->keyState(ProviderKind::openai)), ModelSource::KeyState::unavailable);
  keychain.reset();
  EXPECT_EQ(QCoro::waitFor(models->keyState(ProviderKind::openai)), ModelSource::KeyState::unavailable);
}

TEST_F(ModelsStateTest, ARemovedKeyIsNoLongerGivenToProviders) {
  memory->store("test.service", "api-key-anthropic", "sk-ant");
  (void)QCoro::waitFor(models->provider(ProviderKind::anthropic));  // the key is now held for the run
  QCoro::waitFor(models->removeKey(ProviderKind::anthropic));
  EXPECT_FALSE(KeychainStore("test.service", memory).exists("api-key-anthropic"));
  (void)QCoro::waitFor(models->provider(ProviderKind::anthropic));
  EXPECT_EQ(keys, (std::vector<std::optional<std::string>>{"sk-ant", std::nullopt}));
}

TEST_F(ModelsStateTest, AKeyTheKeychainRefusesToDeleteIsReportedAndStillShowsAsSaved) {
  memory->store("test.service", "api-key-openai", "sk-kept");
  memory->setFailure(InMemoryKeychain::Operation::remove, KeychainError(KeychainError::Case::locked));
  QCoro::waitFor(models->removeKey(ProviderKind::openai));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("Couldn\u2019t remove the key from the Keychain: ")) << errors[0];
  EXPECT_EQ(QCoro::waitFor(models->keyState(ProviderKind::openai)), ModelSource::KeyState::saved);
  EXPECT_EQ(QCoro::waitFor(models->apiKey(ProviderKind::openai)), "sk-kept") << "the key is still there, so it is used";

  // Once the keychain lets it go, the key is gone and nothing more is said.
  errors.clear();
  memory->setFailure(InMemoryKeychain::Operation::remove, std::nullopt);
  QCoro::waitFor(models->removeKey(ProviderKind::openai));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(QCoro::waitFor(models->keyState(ProviderKind::openai)), ModelSource::KeyState::missing);
  EXPECT_EQ(QCoro::waitFor(models->apiKey(ProviderKind::openai)), std::nullopt);
}

TEST_F(ModelsStateTest, ASavedKeyIsHeldForTheRunAndAKeychainFailureKeepsTheOneBefore) {
  QCoro::waitFor(models->saveKey("  sk-new \n", ProviderKind::openai));
  EXPECT_EQ(models->knownKey(ProviderKind::openai), std::optional<std::optional<std::string>>("sk-new"));
  EXPECT_TRUE(KeychainStore("test.service", memory).exists("api-key-openai"));

  memory->setFailure(InMemoryKeychain::Operation::store, KeychainError(KeychainError::Case::locked));
  QCoro::waitFor(models->saveKey("sk-other", ProviderKind::openai));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("Couldn\u2019t save the key to the Keychain: ")) << errors[0];
  EXPECT_EQ(models->knownKey(ProviderKind::openai), std::optional<std::optional<std::string>>("sk-new"));
}

// The local server's answer fills the lists and says where each model runs; a server that stops answering
// empties them. Each question ends with refreshed, whatever the answer.
TEST_F(ModelsStateTest, TheLocalServersAnswerFillsTheListsAndAServerThatIsDownEmptiesThem) {
  LoopbackModelServer server;
  models = make(server.http.baseURL());
  QSignalSpy refreshed(models.get(), &ModelsState::refreshed);
  QSignalSpy changed(models.get(), &ModelSource::localModelsChanged);
  QCoro::waitFor(models->refreshOllama());
  EXPECT_TRUE(models->ollamaRunning());
  EXPECT_EQ(models->ollamaModels(), (std::vector<std::string>{std::string(kElsewhere), "qwen3:8b"}));
  EXPECT_EQ(models->chatModels(), models->ollamaModels());
  EXPECT_TRUE(models->runsHere("qwen3:8b"));
  EXPECT_FALSE(models->runsHere(kElsewhere));
  EXPECT_TRUE(models->remoteModels().contains(kElsewhere));
  EXPECT_EQ(refreshed.count(), 1);
  EXPECT_GT(changed.count(), 0);

  server.http.route("GET", "/api/tags", Response::text("", "text/plain", 500));
  QCoro::waitFor(models->refreshOllama());
  EXPECT_FALSE(models->ollamaRunning());
  EXPECT_TRUE(models->ollamaModels().empty());
  EXPECT_TRUE(models->chatModels().empty());
  EXPECT_TRUE(models->remoteModels().empty());
  EXPECT_TRUE(models->localModels().empty());
  EXPECT_EQ(refreshed.count(), 2);
}

// A refresh the server answers late must not undo a newer one: the newest refresh's answer stands.
TEST_F(ModelsStateTest, ALateAnswerToAnOlderRefreshLeavesTheNewerOnesResult) {
  LoopbackModelServer server;
  models = make(server.http.baseURL());
  QSignalSpy refreshed(models.get(), &ModelsState::refreshed);
  Response late = Response::text(R"({"models":[{"name":"qwen3:8b"}]})", "application/json");
  late.delay = 400ms;
  server.http.route("GET", "/api/tags", late);
  auto older = models->refreshOllama();
  QTest::qWait(150);  // the older question has reached the server and waits for its answer
  server.http.route("GET", "/api/tags", Response::text("", "text/plain", 500));
  QCoro::waitFor(models->refreshOllama());
  QCoro::waitFor(std::move(older));
  EXPECT_FALSE(models->ollamaRunning());
  EXPECT_TRUE(models->ollamaModels().empty());
  EXPECT_EQ(refreshed.count(), 1);
}

// The choice is read from the settings when the state is made, and written back as it is made.
TEST_F(ModelsStateTest, TheChoiceIsReadWhenMadeAndWrittenWhenMade) {
  models->setProvider(ProviderKind::anthropic);
  models->setModel("claude-x");
  models->setModelLabel("  Writer ", "qwen3:8b");
  models.reset();
  models = make();
  EXPECT_EQ(models->providerKind(), ProviderKind::anthropic);
  EXPECT_EQ(models->currentModel(), "claude-x");
  EXPECT_EQ(models->modelLabels(), (std::map<std::string, std::string>{{"qwen3:8b", "Writer"}}));
}

// A typed name is written once typing pauses, or when the state goes away before that.
TEST_F(ModelsStateTest, ATypedModelIsWrittenOnceTypingPausesOrWhenTheStateGoes) {
  models->setProviderKind(ProviderKind::openai);
  models->typeModel("gp");
  models->typeModel("gpt5");
  EXPECT_EQ(stored("models"), std::nullopt);
  clock->advance(600ms);
  EXPECT_EQ(stored("models"), (std::map<std::string, std::string>{{"openai", "gpt5"}}));

  models->typeModel("gpt6");
  models.reset();
  EXPECT_EQ(stored("models"), (std::map<std::string, std::string>{{"openai", "gpt6"}}));
}

// What a download is refused for, said as a sentence; nothing starts.
TEST_F(ModelsStateTest, ADownloadIsRefusedForANameThatIsNoneAndWhileTheServerIsDown) {
  const struct {
    const char* name;
    bool running;
    const char* sentence;
  } cases[] = {
      {"not a name!", true, nullptr},
      {"qwen3:8b", false, "Ollama isn\u2019t running. Open the Ollama app, then try again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    models->setOllamaRunning(c.running);
    models->downloadModel(c.name);
    ASSERT_EQ(errors.size(), 1u);
    if (c.sentence) {
      EXPECT_EQ(errors[0], c.sentence);
    }
    EXPECT_FALSE(models->isDownloading(c.name));
    EXPECT_TRUE(models->pulls().empty());
  }
}

// Without a models' state the app has no models: nothing chosen, no provider.
TEST(ModelSourceTest, TheSourceAloneHasNoModelsAndNoProvider) {
  ModelSource none(nullptr);
  EXPECT_EQ(none.currentModel(), "");
  EXPECT_FALSE(none.ollamaRunning());
  EXPECT_EQ(none.makeProvider(ProviderKind::ollama, std::nullopt, "m"), nullptr);
  EXPECT_EQ(QCoro::waitFor(none.provider(ProviderKind::openai)), nullptr);
}

}  // namespace models_state_tests
