/*
 * Drives the app model's chat side from provider creation to saved chats and reads the outcome
 * back from state objects, notices, settings, files and the requests a local test server received.
 * Tests reach state through the fixture's accessors, which look up the App of the current `model`,
 * so a test that needs a server first replaces `model` with one built on that server's address.
 * Tasks are run to their end with QCoro::waitFor; work that goes on after a call returns is
 * followed with waitUntil, settle or waitForSaves, which keep the event loop turning. Tests that
 * look at chat files call openStore first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QCoroTask>

#include <atomic>
#include <fstream>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "App/App.hpp"
#include "AppModel/AppModel.hpp"
#include "ChatModelFixture.hpp"
#include "Models/KillSwitchProvider.hpp"
#include "Platform/NetworkGate.hpp"
#include "Records/InMemoryKeychain.hpp"
#include "Retrieval/ConversationRelator.hpp"
#include "Retrieval/KBUpdateError.hpp"
#include "Records/SecretBox.hpp"
#include "support/TempDir.hpp"
#include "support/TestHttpServer.hpp"

namespace chat_pipeline_tests {

using namespace orvik;
using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::Piece;
using orvik::test::Response;
using orvik::test::TestHttpServer;
using orvik::test::assistant;
using orvik::test::chatWith;
using orvik::test::HeldEmbedder;
using orvik::test::settle;
using orvik::test::user;
using orvik::test::waitUntil;
namespace fs = std::filesystem;

namespace {

// A provider that answers every request with a fixed text, remembers how it was made and, when given a
// list, the requests it was sent.
class ScriptedProvider final : public LLMProvider {
 public:
  // The parameters share the members' names: inside the parentheses each name means the parameter,
  // so the moves take from the arguments. Without a list `requests` is null and nothing is
  // recorded.
  ScriptedProvider(ProviderKind kind, std::optional<std::string> key, std::string reply = "Hello.",
                   std::shared_ptr<std::vector<ChatRequest>> requests = {})
      : kind(kind), key(std::move(key)), reply(std::move(reply)), requests(std::move(requests)) {}
  std::string id() const override { return std::string(rawValue(kind)); }
  std::string displayName() const override { return "Scripted"; }
  // Judged by the kind alone. The real factory's local provider also depends on whether the chosen
  // model is known to run here, as the real factory test below shows.
  bool isLocal() const override { return kind == ProviderKind::ollama; }
  // Gives the whole reply in one piece and ignores the stop token. The request is recorded before
  // the reply goes out. The list has no lock, so tests read it only after the awaited task has
  // ended.
  void stream(const ChatRequest& request, const TextSink& onText, std::stop_token) const override {
    if (requests) requests->push_back(request);
    onText(reply);
  }

  ProviderKind kind;
  std::optional<std::string> key;
  std::string reply;
  // Shared with the test, because the factory makes a new provider on each call while the list
  // must gather the requests of them all.
  std::shared_ptr<std::vector<ChatRequest>> requests;
};

// What a draft request ends in: the draft, or the case of its KBUpdateError. Awaited inside a coroutine,
// since waiting on a task that ends in an exception never returns.
QCoro::Task<std::variant<EmailDraft, KBUpdateError::Case>> draftOf(AppModel& model, Uuid chat,
                                                                    std::string instruction) {
  // Only a KBUpdateError becomes a value; another exception would still end the task with an
  // exception. The instruction is taken by value so that it lives in the coroutine's frame, while
  // `model` is a reference and must outlive the task.
  try {
    EmailDraft draft = co_await model.chats().draftEmail(chat, std::move(instruction));
    co_return draft;
  } catch (const KBUpdateError& error) {
    co_return error.kind();
  }
}

// The server's list answer, with one chat model and one embedding model. The chat model comes
// first here, but the tests expect the embedder first in ollamaModels(), so they also show that
// the names are sorted. The size shown to the user is "parameter_size", not the byte count in
// "size".
const char* kTags = R"({"models":[
  {"name":"qwen3:8b","model":"qwen3:8b","size":5225388164,"details":{"format":"gguf","family":"qwen3","parameter_size":"8.2B","quantization_level":"Q4_K_M"}},
  {"name":"nomic-embed-text:latest","model":"nomic-embed-text:latest","size":274302450,"details":{"parameter_size":"137M"}}]})";

class ChatPipelineTest : public test::ChatModelTest {
 protected:
  // One entry for each call of the scripted factory, in order, so made.back() holds the kind and
  // key of the newest provider.
  std::vector<std::pair<ProviderKind, std::optional<std::string>>> made;

  void useScriptedProviders() {
    // Replacing the factory also reaches the model that is already made: the lambda in its
    // Services reads the `providerFactory` member at each call instead of holding a copy.
    providerFactory = [this](ProviderKind kind, const std::optional<std::string>& key) {
      made.emplace_back(kind, key);
      return std::make_unique<ScriptedProvider>(kind, key);
    };
  }
};

}  // namespace

// ---- Providers and API keys ----

TEST_F(ChatPipelineTest, ProviderCarriesTheKeyReadOnceFromTheKeychain) {
  useScriptedProviders();
  // The service name must be the one makeModel gives the model's KeychainStore, or the lookup
  // would find nothing.
  memory->store("test.service", "api-key-anthropic", "sk-ant");
  auto first = QCoro::waitFor(models().provider(ProviderKind::anthropic));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(made.back(), std::make_pair(ProviderKind::anthropic, std::optional<std::string>("sk-ant")));

  // Kept in memory after the first read: a keychain that now fails is not asked again.
  memory->setFailure(InMemoryKeychain::Operation::lookup, KeychainError(KeychainError::Case::locked));
  QCoro::waitFor(models().provider(ProviderKind::anthropic));
  EXPECT_EQ(made.back().second, "sk-ant");

  // The local kind needs no key; a failed read counts as no key and is not kept.
  QCoro::waitFor(models().provider(ProviderKind::ollama));
  EXPECT_EQ(made.back(), std::make_pair(ProviderKind::ollama, std::optional<std::string>()));
  QCoro::waitFor(models().provider(ProviderKind::openai));
  EXPECT_EQ(made.back().second, std::nullopt);
  memory->setFailure(InMemoryKeychain::Operation::lookup, std::nullopt);
  memory->store("test.service", "api-key-openai", "sk-oa");
  QCoro::waitFor(models().provider(ProviderKind::openai));
  EXPECT_EQ(made.back().second, "sk-oa");
}

TEST_F(ChatPipelineTest, RealFactoryGivesNoCloudProviderWithoutAKeyAndTheStandInWhileBlocked) {
  // This test leaves the fixture's default factory, makeProvider, in place. The keychain is empty,
  // so a cloud kind gives null rather than a provider that would fail later.
  EXPECT_EQ(QCoro::waitFor(models().provider(ProviderKind::openrouter)), nullptr);
  EXPECT_EQ(missingKeySentence(ProviderKind::openrouter), "Add your OpenRouter API key in Settings first (Ctrl+,).");
  // No local server answers here, so nothing says where the local model runs: it counts as elsewhere.
  models().setModel("qwen3:8b");
  auto unconfirmed = QCoro::waitFor(models().provider(ProviderKind::ollama));
  ASSERT_NE(unconfirmed, nullptr);
  EXPECT_FALSE(unconfirmed->isLocal());
  models().setLocalModels({"qwen3:8b"});  // as when the server has said it runs here
  auto local = QCoro::waitFor(models().provider(ProviderKind::ollama));
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(local->isLocal());

  model->preferences().setVpnKillSwitch(true);  // the VPN status is unknown, so the gate blocks
  auto blocked = QCoro::waitFor(models().provider(ProviderKind::openrouter));
  ASSERT_NE(dynamic_cast<KillSwitchProvider*>(blocked.get()), nullptr);
  EXPECT_EQ(blocked->id(), "openrouter");
  EXPECT_TRUE(QCoro::waitFor(models().provider(ProviderKind::ollama))->isLocal());
}

TEST_F(ChatPipelineTest, SaveKeyStoresTheTrimmedKeyAndIgnoresABlankOne) {
  useScriptedProviders();
  QCoro::waitFor(models().saveKey("  sk-new\n", ProviderKind::openai));
  // Read through a second KeychainStore over the same memory, so the check sees what was really
  // stored and not a key the model keeps for itself.
  EXPECT_EQ(KeychainStore("test.service", memory).get("api-key-openai"), "sk-new");
  QCoro::waitFor(models().provider(ProviderKind::openai));
  EXPECT_EQ(made.back().second, "sk-new");

  QCoro::waitFor(models().saveKey(" \n\t", ProviderKind::openai));
  EXPECT_EQ(KeychainStore("test.service", memory).get("api-key-openai"), "sk-new");
  EXPECT_EQ(model->notices().error(), std::nullopt);

  // Only storing fails from here on. The notice must give the reason without repeating the key,
  // and the provider made afterwards must still carry "sk-new": a key that could not be saved does
  // not replace the one in use.
  memory->setFailure(InMemoryKeychain::Operation::store, KeychainError(KeychainError::Case::unavailable));
  QCoro::waitFor(models().saveKey("sk-other", ProviderKind::openai));
  ASSERT_TRUE(model->notices().error());
  EXPECT_TRUE(model->notices().error()->starts_with("Couldn’t save the key to the Keychain: "));
  EXPECT_EQ(model->notices().error()->find("sk-other"), std::string::npos);
  // The key held before stays in use.
  QCoro::waitFor(models().provider(ProviderKind::openai));
  EXPECT_EQ(made.back().second, "sk-new");
}

// ---- Model choice ----

TEST_F(ChatPipelineTest, ModelChoiceIsKeptPerKindAndWrittenToTheSettings) {
  models().setProvider(ProviderKind::anthropic);
  EXPECT_EQ(models().currentModel(), "claude-sonnet-5-5");
  models().setProvider(ProviderKind::openai);
  // This kind has no default model, so its choice is empty until one is set. Switching away and
  // back must not carry a model from one kind to another.
  EXPECT_EQ(models().currentModel(), "");
  models().setModel("gpt-5-mini");
  EXPECT_EQ(models().currentModel(), "gpt-5-mini");
  models().setProvider(ProviderKind::anthropic);
  EXPECT_EQ(models().currentModel(), "claude-sonnet-5-5");

  EXPECT_EQ(model->defaults->readString("provider"), "anthropic");
  // Only the choice made with setModel is written. The other kind's model is a default and stays
  // out of the dictionary.
  EXPECT_EQ(model->defaults->readDictionary("models"),
            (std::map<std::string, std::string>{{"openai", "gpt-5-mini"}}));
  // A second model with its own SettingsStore over the same file, so what it shows has come
  // through the settings. `againTop` is declared after it and so goes first, before the model it
  // refers to.
  auto again = makeModel();
  App againTop(*again);
  EXPECT_EQ(againTop.models().providerKind(), ProviderKind::anthropic);
  EXPECT_EQ(againTop.models().modelNames().at("openai"), "gpt-5-mini");
}

TEST_F(ChatPipelineTest, ModelLabelsAreTrimmedRemovedWhenBlankAndShownWithTheName) {
  models().setModelLabel("  Writer ", "qwen3:8b");
  EXPECT_EQ(models().modelDisplayName("qwen3:8b"), "Writer (qwen3:8b)");
  EXPECT_EQ(model->defaults->readDictionary("modelLabels"),
            (std::map<std::string, std::string>{{"qwen3:8b", "Writer"}}));
  models().setModelLabel(" \t", "qwen3:8b");
  EXPECT_TRUE(models().modelLabels().empty());
  // With the user's label gone, the name falls back to the descriptor's own label. The expected
  // text is built from the descriptor, so the test does not depend on the wording of the built-in
  // labels.
  EXPECT_EQ(models().modelDisplayName("qwen3:8b"), models().modelDescriptor("qwen3:8b").label + " (qwen3:8b)");
  EXPECT_EQ(models().modelNote("qwen3:8b"), models().modelDescriptor("qwen3:8b").note);
}

// ---- The local model server ----

TEST_F(ChatPipelineTest, RefreshReadsTheServersModelsAndSwitchesThePageMatcher) {
  TestHttpServer server;
  server.route("GET", "/api/tags", Response::text(kTags, "application/json"));
  // Answers by the name found in the request body: "qwen3" can chat and think, and any other model
  // can only embed. The refresh must keep the two apart for chatModels() and thinkingModels().
  server.route("POST", "/api/show", [](const test::Request& request) {
    const bool thinks = request.body.find("qwen3") != std::string::npos;
    return Response::text(thinks ? R"({"capabilities":["completion","thinking"]})" : R"({"capabilities":["embedding"]})",
                          "application/json");
  });
  // The server comes first because the address is fixed in the Services when the model is made.
  // From here the accessors lead to the new model's App, so a state reference taken earlier would
  // belong to the old one.
  model = makeModel(server.baseURL());
  const Uuid section = Uuid::random();
  // Asking before the refresh puts a keyword selector for this section in the cache. Once an
  // embedding model is found that selector is out of date, so the refresh must empty the cache and
  // the next request must give a different one.
  const auto keywordSelector = library().selector(section);

  QCoro::waitFor(models().refreshOllama());
  EXPECT_TRUE(models().ollamaRunning());
  EXPECT_EQ(models().ollamaModels(), (std::vector<std::string>{"nomic-embed-text:latest", "qwen3:8b"}));
  EXPECT_EQ(models().ollamaSizes().at("qwen3:8b"), "8.2B");
  EXPECT_EQ(models().thinkingModels(), (std::set<std::string>{"qwen3:8b"}));
  EXPECT_EQ(models().chatModels(), std::vector<std::string>{"qwen3:8b"});  // not the embedding model
  EXPECT_EQ(library().pageMatchingName(), "nomic-embed-text (Ollama)");
  EXPECT_TRUE(library().useNomicEmbeddings());
  EXPECT_TRUE(library().pageSelectors().empty());
  const auto embedding = library().selector(section);
  EXPECT_NE(embedding, keywordSelector);
  // The second request for the same section comes from the cache, so both must give the same
  // selector.
  EXPECT_EQ(library().selector(section), embedding);

  // The same matcher again keeps the cached selectors.
  QCoro::waitFor(models().refreshOllama());
  EXPECT_EQ(library().selector(section), embedding);

  // A server that no longer answers empties the list, silently; the sizes stay.
  server.stop();
  QCoro::waitFor(models().refreshOllama());
  EXPECT_FALSE(models().ollamaRunning());
  EXPECT_TRUE(models().ollamaModels().empty());
  EXPECT_TRUE(models().chatModels().empty());
  EXPECT_EQ(models().ollamaSizes().at("qwen3:8b"), "8.2B");
  EXPECT_EQ(library().pageMatchingName(), "Keywords only");
  EXPECT_EQ(model->notices().error(), std::nullopt);
}

TEST_F(ChatPipelineTest, ChoosingTheLocalKindRefreshesItsModels) {
  TestHttpServer server;
  server.route("GET", "/api/tags", Response::text(kTags, "application/json"));
  server.route("POST", "/api/show", test::capabilitiesByName);
  model = makeModel(server.baseURL());
  models().setProvider(ProviderKind::anthropic);
  // Time for a stray request to arrive. Without it the check could pass simply because the event
  // loop had not yet run.
  settle(50ms);
  EXPECT_TRUE(server.requests().empty());
  models().setProvider(ProviderKind::ollama);
  // setProvider returns before the refresh it starts has ended, so the result has to be waited
  // for. No model was set for this kind, which is why currentModel() takes one from the refreshed
  // list.
  ASSERT_TRUE(waitUntil([&] { return models().ollamaRunning(); }));
  EXPECT_EQ(models().currentModel(), "qwen3:8b") << "the first model that can chat, not the embedder listed before it";
}

TEST_F(ChatPipelineTest, DownloadRefusesNamesThatAreNoModelNamesAndAServerThatIsNotRunning) {
  for (const char* typed : {"../etc", "-x", "a", "qwen3..8b"}) {
    // Marked as running each time, so that the message can only come from the check of the name
    // and not from the check that the server is there.
    models().setOllamaRunning(true);
    models().downloadModel(typed);
    EXPECT_EQ(model->notices().error(), "“" + std::string(typed) +
                                         "” doesn’t look like a model name. Examples: qwen3:8b, or "
                                         "hf.co/user/model-GGUF:Q4_K_M.");
  }
  // The reverse case: the name is good, so only the stopped server can be the reason. A refused
  // download leaves no entry in pulls().
  models().setOllamaRunning(false);
  models().downloadModel("qwen3:8b");
  EXPECT_EQ(model->notices().error(), "Ollama isn’t running. Open the Ollama app, then try again.");
  EXPECT_TRUE(models().pulls().empty());
  EXPECT_FALSE(models().isDownloading("qwen3:8b"));
}

TEST_F(ChatPipelineTest, DownloadShowsEachProgressLineGoesOnPastAnErrorLineAndRefreshesAtTheEnd) {
  TestHttpServer server;
  // Needed for the refresh that follows the download; without it the model list would stay empty
  // and the last wait would fail.
  server.route("GET", "/api/tags", Response::text(kTags, "application/json"));
  // The pauses let the lines arrive one by one, so each can be seen as a change of its own. The
  // second line gives completed 1000 of total 4000, a fraction of 0.25; lines without these
  // numbers have no fraction. The error line stands in the middle to show that reading goes on
  // after it.
  server.route("POST", "/api/pull",
               Response::chunked({{"{\"status\":\"pulling manifest\"}\n", 50ms},
                                  {"{\"status\":\"pulling 6a0746a1ec1a\",\"digest\":\"sha256:6a07\",\"total\":4000,"
                                   "\"completed\":1000}\n",
                                   150ms},
                                  {"{\"error\":\"max retries exceeded\"}\n", 150ms},
                                  {"{\"status\":\"verifying sha256 digest\"}\n", 150ms},
                                  {"{\"status\":\"success\"}\n", 50ms}}));
  model = makeModel(server.baseURL());
  models().setOllamaRunning(true);

  std::vector<PullProgress> seen;
  // Copies the entry at each change, as later lines overwrite it. A change that finds no entry,
  // such as the one made when the finished download is taken away, adds nothing.
  QObject::connect(&models(), &ModelSource::pullsChanged, [&] {
    if (const auto p = models().pulls().find("qwen3:8b"); p != models().pulls().end()) seen.push_back(p->second);
  });
  // The name is trimmed before it is used as the key in pulls(), so the checks can look it up
  // without the blanks. The entry is there as soon as the call returns, before the server has
  // answered.
  models().downloadModel("  qwen3:8b\t");
  ASSERT_TRUE(models().isDownloading("qwen3:8b"));
  EXPECT_EQ(models().pulls().at("qwen3:8b"), (PullProgress{"Starting…", std::nullopt}));
  // A second start would show twice: as another "Starting…" in `seen` and as a second request to
  // "/api/pull", which is counted at the end.
  models().downloadModel("qwen3:8b");  // already running: nothing more

  ASSERT_TRUE(waitUntil([&] { return !models().isDownloading("qwen3:8b"); }));
  EXPECT_EQ(seen, (std::vector<PullProgress>{{"Starting…", std::nullopt},
                                             {"pulling manifest", std::nullopt},
                                             {"pulling 6a0746a1ec1a", 0.25},
                                             {"Error: max retries exceeded", std::nullopt},
                                             {"verifying sha256 digest", std::nullopt},
                                             {"success", std::nullopt}}));
  // Both notices stand at the end: the error line was reported while reading went on, and the
  // later "success" still counted as a finished download.
  EXPECT_EQ(model->notices().error(), "Downloading qwen3:8b: Error: max retries exceeded");
  EXPECT_EQ(model->notices().info(), "“qwen3:8b” finished downloading.");
  EXPECT_TRUE(models().pulls().empty());
  // The refresh starts from the end of the download and takes its own time, so it needs a wait of
  // its own. "/api/show" has no route here, and the list must fill all the same.
  ASSERT_TRUE(waitUntil([&] { return !models().ollamaModels().empty(); }));

  // Counts by path, because the server has also had the requests of the refresh.
  std::size_t pullRequests = 0;
  for (const auto& request : server.requests())
    if (request.path() == "/api/pull") {
      ++pullRequests;
      EXPECT_EQ(nlohmann::json::parse(request.body)["model"], "qwen3:8b");
    }
  EXPECT_EQ(pullRequests, 1u);
}

TEST_F(ChatPipelineTest, CancellingADownloadMidwayEndsItWithoutAnErrorLine) {
  TestHttpServer server;
  server.route("GET", "/api/tags", Response::text(kTags, "application/json"));
  // The last piece is 20 seconds off, while waitUntil gives up after 5. Within that time the
  // download can therefore end only by being cancelled.
  server.route("POST", "/api/pull",
               Response::chunked({{"{\"status\":\"pulling manifest\"}\n"},
                                  {"{\"status\":\"pulling 6a07\",\"total\":100,\"completed\":10}\n", 20ms},
                                  {"{\"status\":\"success\"}\n", 20s}}));
  model = makeModel(server.baseURL());
  models().setOllamaRunning(true);
  models().downloadModel("qwen3:8b");
  ASSERT_TRUE(waitUntil([&] {
    const auto p = models().pulls().find("qwen3:8b");
    // 10 of 100 gives 0.1. An entry with no fraction yet compares unequal, so the wait goes on
    // past the first line and the cancel falls in the middle of the download.
    return p != models().pulls().end() && p->second.fraction == 0.1;
  }));

  models().cancelDownload("qwen3:8");  // not exactly the name: nothing happens
  settle(50ms);
  EXPECT_TRUE(models().isDownloading("qwen3:8b"));
  models().cancelDownload("qwen3:8b");
  ASSERT_TRUE(waitUntil([&] { return !models().isDownloading("qwen3:8b"); }));
  EXPECT_TRUE(models().pulls().empty());
  // A cancelled download is neither a failure nor a success, so neither notice may be set.
  EXPECT_EQ(model->notices().error(), std::nullopt);
  EXPECT_EQ(model->notices().info(), std::nullopt);
}

TEST_F(ChatPipelineTest, AFailedDownloadSaysWhyAndCleansUp) {
  TestHttpServer server;
  // The request itself fails with status 500. That ends the download with "Couldn’t download",
  // unlike an error line inside a running answer, which is reported as progress and read past.
  server.route("POST", "/api/pull", Response::text("{\"error\":\"busy\"}", "application/json", 500));
  model = makeModel(server.baseURL());
  models().setOllamaRunning(true);
  models().downloadModel("qwen3:8b");
  ASSERT_TRUE(waitUntil([&] { return !models().isDownloading("qwen3:8b"); }));
  ASSERT_TRUE(model->notices().error());
  EXPECT_TRUE(model->notices().error()->starts_with("Couldn’t download qwen3:8b: ")) << *model->notices().error();
  EXPECT_TRUE(models().pulls().empty());
}

// ---- Conversation operations ----

TEST_F(ChatPipelineTest, NewConversationReusesAnEmptyNormalChatButNeverForIncognito) {
  // The incognito chat is empty too and stands first, so a search for just any empty chat would
  // choose it. Only the second one may be reused.
  Conversation ghost = Conversation::started(false, true), empty = chatWith({});
  model->chats().setConversations({ghost, empty});
  model->setSidebarMode(SidebarMode::mail);
  model->chats().newConversation(false);
  EXPECT_EQ(model->selectedID(), empty.id);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  EXPECT_EQ(model->composerFocusToken(), 1);
  EXPECT_EQ(model->chats().conversations().size(), 2u);

  // Switched off so that the new chat's normal sensitivity follows from the preference, whatever
  // its default may be.
  model->preferences().setNewChatsPrivate(false);
  model->chats().newConversation(true);
  ASSERT_EQ(model->chats().conversations().size(), 3u);
  // New chats go to the front of the list. This local name hides the fixture's `made`, and it
  // refers into the list, so it must not be used after the list changes.
  const Conversation& made = model->chats().conversations().front();
  EXPECT_EQ(model->selectedID(), made.id);
  EXPECT_EQ(made.isIncognito, true);
  EXPECT_EQ(made.sensitivity, Sensitivity::normal);
  EXPECT_EQ(made.title, "New conversation");
}

TEST_F(ChatPipelineTest, OpenOrvikAIStaysOnAnEmptyChatAndOtherwiseLandsOnOne) {
  const Conversation used = chatWith({user("hi")}), empty = chatWith({});
  model->chats().setConversations({used, empty});
  // Two starting points: with the empty chat selected the selection stays, and with the used chat
  // selected it moves to the empty one. The count of two at the end shows that neither way made a
  // new chat.
  model->setSelectedID(empty.id);
  model->openOrvikAI();
  EXPECT_EQ(model->selectedID(), empty.id);
  model->setSelectedID(used.id);
  model->open(SidebarTab::orvikAI);
  EXPECT_EQ(model->selectedID(), empty.id);
  EXPECT_EQ(model->chats().conversations().size(), 2u);
}

TEST_F(ChatPipelineTest, PlacesOpenTheirPagesAndSearchOpensThePaletteOnce) {
  model->open(SidebarTab::library);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);
  EXPECT_EQ(model->libraryRevealToken(), 1);
  model->open(SidebarTab::browser);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::browser);
  EXPECT_EQ(model->browserFocusToken(), 1);
  model->open(SidebarTab::notes);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);

  // The palette is its own state, which the App makes beside the model.
  QSignalSpy shown(&palette(), &PaletteState::shownChanged);
  model->open(SidebarTab::search);
  // The palette is already shown, so the second call must not emit the signal again. Search is no
  // page of its own, which is why the sidebar stays on the notes.
  model->open(SidebarTab::search);
  EXPECT_TRUE(palette().shown());
  EXPECT_EQ(shown.count(), 1);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
}

TEST_F(ChatPipelineTest, MovingPlacesAndTabsStoresTheNewOrder) {
  // Starts from a fixed order with the notes last. Moving them to the browser puts them in the
  // browser's place, index 1, and shifts the browser and all after it one place back.
  model->preferences().setTabOrder({SidebarTab::search, SidebarTab::browser, SidebarTab::friends, SidebarTab::orvikAI,
                      SidebarTab::library, SidebarTab::rss, SidebarTab::mail, SidebarTab::notes});
  model->moveTab("notes", SidebarTab::browser);
  EXPECT_EQ(model->preferences().tabOrder(),
            (std::vector<SidebarTab>{SidebarTab::search, SidebarTab::notes, SidebarTab::browser, SidebarTab::friends,
                                     SidebarTab::orvikAI, SidebarTab::library, SidebarTab::rss, SidebarTab::mail}));
  EXPECT_EQ(model->defaults->readStringArray("tabOrder")->at(1), "notes");
  const auto before = model->preferences().tabOrder();
  // The name is not among the tabs in the order, so there is nothing to move and the order must
  // stay as it was.
  model->moveTab("calendar", SidebarTab::browser);
  EXPECT_EQ(model->preferences().tabOrder(), before);

  model->moveContextTab("Citations", ContextTab::context);
  EXPECT_EQ(model->preferences().contextTabOrder(),
            (std::vector<ContextTab>{ContextTab::citations, ContextTab::context, ContextTab::todo}));
  EXPECT_EQ(model->defaults->readStringArray("contextTabOrder"),
            (std::vector<std::string>{"Citations", "Context", "To-do"}));
}

TEST_F(ChatPipelineTest, RequestDeleteNamesTheChatOrMarksALockedOne) {
  const Conversation chat = chatWith({user("hi")}, "Taxes");
  const Uuid locked = Uuid::random();
  model->chats().setConversations({chat});
  // Only a header is known for the locked chat; it is not in the list of conversations. The
  // request therefore carries an empty title and a mark that the chat is locked.
  locks().setLockedHeaders({{locked, {locked, {}, false}}});
  model->chats().requestDelete(chat.id);
  EXPECT_EQ(model->chats().pendingChatDeletion(), (ChatDeletion{chat.id, "Taxes", false}));
  model->chats().requestDelete(locked);
  EXPECT_EQ(model->chats().pendingChatDeletion(), (ChatDeletion{locked, "", true}));
  // Cleared first, so that a request made for an unknown ID would show, and the locked chat's
  // request is not left to be mistaken for it.
  model->chats().setPendingChatDeletion(std::nullopt);
  model->chats().requestDelete(Uuid::random());
  EXPECT_EQ(model->chats().pendingChatDeletion(), std::nullopt);
}

TEST_F(ChatPipelineTest, DeletingRemovesTheFileThenTheChatAndChoosesTheNextSelection) {
  auto store = openStore();
  const Conversation hidden = chatWith({user("a")}), selected = chatWith({user("b")}), other = chatWith({user("c")});
  const Uuid locked = Uuid::random();
  // Written directly, so that the files exist before the deletes and their absence afterwards
  // means something.
  for (const auto& c : {hidden, selected, other}) store->save(c);
  model->chats().setConversations({hidden, selected, other});
  locks().setHiddenIDs({hidden.id});
  locks().setLockedHeaders({{locked, {locked, {}, false}}});
  model->setSelectedID(selected.id);

  // A chat that is not selected leaves the selection alone.
  QCoro::waitFor(model->chats().deleteConversation(other.id));
  EXPECT_FALSE(fs::exists(store->fileOf(other.id)));
  EXPECT_EQ(model->selectedID(), selected.id);

  // The only other loaded chat is hidden, so a locked chat that is not hidden is selected.
  QCoro::waitFor(model->chats().deleteConversation(selected.id));
  EXPECT_FALSE(fs::exists(store->fileOf(selected.id)));
  EXPECT_EQ(model->selectedID(), locked);
  ASSERT_EQ(model->chats().conversations().size(), 1u);

  // Deleting the last of all starts a new empty chat.
  QCoro::waitFor(model->chats().deleteConversation(locked));
  // Once the locked chat is gone, only the hidden one is left. Whichever of the two deletes starts
  // the new chat, exactly one may remain, and it must be selected. The IDs of deleted chats must
  // also leave the hidden set and the locked headers.
  QCoro::waitFor(model->chats().deleteConversation(hidden.id));
  ASSERT_EQ(model->chats().conversations().size(), 1u);
  EXPECT_TRUE(model->chats().conversations().front().messages.empty());
  EXPECT_EQ(model->selectedID(), model->chats().conversations().front().id);
  EXPECT_TRUE(model->locks().hiddenIDs().empty());
  EXPECT_TRUE(model->locks().lockedHeaders().empty());
}

TEST_F(ChatPipelineTest, AChatWhoseFileCannotBeRemovedStaysListedAndTheUserIsTold) {
  auto store = openStore();
  const Conversation chat = chatWith({user("keep me")}), other = chatWith({user("x")});
  model->chats().setConversations({chat, other});
  model->setSelectedID(chat.id);
  // A folder that is not empty in the file's place cannot be removed.
  fs::create_directories(store->fileOf(chat.id) / "inside");

  QCoro::waitFor(model->chats().deleteConversation(chat.id));
  ASSERT_TRUE(model->notices().error());
  EXPECT_TRUE(model->notices().error()->starts_with("Couldn’t delete the chat: ")) << *model->notices().error();
  // The file goes first and the list follows only if that worked. A chat dropped from the list
  // while its file stayed would still be on disk without the user seeing it.
  EXPECT_EQ(model->chats().conversations().size(), 2u);
  EXPECT_EQ(model->selectedID(), chat.id);
}

TEST_F(ChatPipelineTest, ASaveStillRunningCannotBringADeletedChatBack) {
  auto store = openStore();
  Conversation chat = chatWith({user("draft")});
  model->chats().setConversations({chat, chatWith({user("other")})});
  // Twenty saves in a row, each with one message more, and the delete follows without a wait, so
  // writes may still be under way when the file is removed.
  for (int i = 0; i < 20; ++i) {
    chat.messages.push_back(assistant("reply " + std::to_string(i)));
    model->chats().persist(chat);
  }
  QCoro::waitFor(model->chats().deleteConversation(chat.id));
  // The file is looked for only when the saves have ended and a little time has passed; an earlier
  // look could miss a late write that brings the file back.
  waitForSaves();
  settle(50ms);
  EXPECT_FALSE(fs::exists(store->fileOf(chat.id)));
}

TEST_F(ChatPipelineTest, IncognitoRemovesTheSavedCopyAndTurningItOffSavesTheChatAgain) {
  auto store = openStore();
  const Conversation chat = chatWith({user("private thoughts")});
  store->save(chat);
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);

  QCoro::waitFor(model->chats().setIncognito(true));
  EXPECT_FALSE(fs::exists(store->fileOf(chat.id)));
  EXPECT_EQ(model->selectedConversation()->isIncognito, true);
  EXPECT_EQ(model->notices().info(),
            "Incognito: this chat is not saved and disappears when you quit Orvik. It can’t be saved to your Library.");

  // Changes to an incognito chat are not written.
  model->chats().setWikiMode(WikiMode::always);
  waitForSaves();
  EXPECT_FALSE(fs::exists(store->fileOf(chat.id)));

  QCoro::waitFor(model->chats().setIncognito(false));
  waitForSaves();
  // A normal chat has no value here at all, rather than false, both in memory and in the saved
  // file.
  EXPECT_EQ(model->selectedConversation()->isIncognito, std::nullopt);
  const Conversation saved = store->load(chat.id);
  EXPECT_EQ(saved.isIncognito, std::nullopt);
  EXPECT_EQ(saved.wikiMode, WikiMode::always);
}

TEST_F(ChatPipelineTest, IncognitoWhoseSavedCopyCannotBeRemovedStaysANormalChat) {
  auto store = openStore();
  const Conversation chat = chatWith({user("x")});
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  fs::create_directories(store->fileOf(chat.id) / "inside");
  QCoro::waitFor(model->chats().setIncognito(true));
  // The saved copy must be gone before the chat is marked. If removal fails the mark is not set,
  // and the notice that the chat is not saved must not appear, as the file is still there.
  EXPECT_EQ(model->selectedConversation()->isIncognito, std::nullopt);
  ASSERT_TRUE(model->notices().error());
  EXPECT_TRUE(model->notices().error()->starts_with("Couldn’t make this chat incognito: ")) << *model->notices().error();
  EXPECT_EQ(model->notices().info(), std::nullopt);
}

TEST_F(ChatPipelineTest, PrivateMarkAndLibraryModeChangeTheSelectedChatAndSaveIt) {
  auto store = openStore();
  Conversation chat = chatWith({user("x")});
  // Set so that the test can show that choosing a library mode clears this field.
  chat.useWiki = true;
  model->chats().setConversations({chat});

  // Nothing selected: nothing changes.
  model->chats().setSensitivity(Sensitivity::sensitive);
  model->chats().setWikiMode(WikiMode::off);
  waitForSaves();
  EXPECT_EQ(model->chats().conversations().front(), chat);

  model->setSelectedID(chat.id);
  model->chats().setSensitivity(Sensitivity::sensitive);
  model->chats().setWikiMode(WikiMode::off);
  waitForSaves();
  const Conversation saved = store->load(chat.id);
  EXPECT_EQ(saved.sensitivity, Sensitivity::sensitive);
  EXPECT_EQ(saved.wikiMode, WikiMode::off);
  EXPECT_EQ(saved.useWiki, std::nullopt);
  EXPECT_EQ(model->selectedConversation()->wikiMode, WikiMode::off);
}

// ---- Related chats and ratings ----

TEST_F(ChatPipelineTest, RelatedChatsComeFromTheLastUserMessageAndLeaveOutLockedHiddenAndTheOpenChat) {
  // Only the last user message counts, so "bread" plays no part and the text after the "#" in
  // relatedFor() is the third message.
  Conversation open = chatWith({user("bread"), assistant("ok"), user("sourdough starter feeding schedule")});
  std::vector<Conversation> list{open};
  for (int i = 0; i < 8; ++i)
    list.push_back(chatWith({user("my sourdough starter feeding " + std::to_string(i))}, "Sourdough " + std::to_string(i)));
  model->chats().setConversations(list);
  // The open chat is list[0], so list[1] and list[2] are the first two sourdough chats. Eight
  // match, these two drop out, and of the six left at most four are shown.
  locks().setHiddenIDs({list[1].id});
  locks().setLockRecords({{list[2].id, LockRecord{}}});
  model->setSelectedID(open.id);

  model->chats().refreshRelated();
  EXPECT_EQ(chats().relatedFor(), open.id.string() + "#sourdough starter feeding schedule");
  ASSERT_EQ(model->chats().relatedChats().size(), 4u);
  for (const auto& match : model->chats().relatedChats()) {
    EXPECT_NE(match.id, open.id);
    EXPECT_NE(match.id, list[1].id);
    EXPECT_NE(match.id, list[2].id);
  }
  // No Library section open: no pages, and no search started.
  EXPECT_TRUE(model->chats().relatedPages().empty());

  // Nothing new: nothing is recomputed.
  QSignalSpy chats(&top().chats(), &ChatsState::relatedChatsChanged);
  model->chats().refreshRelated();
  EXPECT_EQ(chats.count(), 0);

  // An incognito chat clears everything.
  model->chats().newConversation(true);
  model->chats().refreshRelated();
  EXPECT_TRUE(model->chats().relatedChats().empty());
  EXPECT_EQ(top().chats().relatedFor(), "");
}

TEST_F(ChatPipelineTest, RelatedChatsOfManyChatsComeOnceTheirWordsAreMadeAndFollowRenames) {
  // Twenty of the sixty chats, those whose number divides by three, are about something else, and
  // the other forty share words with the question.
  Conversation open = chatWith({user("sourdough starter feeding schedule")});
  std::vector<Conversation> list{open};
  for (int i = 0; i < 60; ++i)
    list.push_back(chatWith({user(i % 3 ? "sourdough starter " + std::to_string(i) : "orchard pruning")},
                            "Chat " + std::to_string(i)));
  model->chats().setConversations(list);
  model->setSelectedID(open.id);
  model->chats().refreshRelated();
  // Works out the answer afresh from the current list, leaving out the open chat and keeping four.
  // Comparing with it checks the order as well as the choice, both before and after the rename.
  const auto slowWay = [&] {
    return ConversationRelator::related("sourdough starter feeding schedule", model->chats().conversations(), open.id, 4);
  };
  // Unlike the test with a few chats, the result is not there when refreshRelated returns, so it
  // has to be waited for.
  ASSERT_TRUE(waitUntil([&] { return !model->chats().relatedChats().empty(); }));
  EXPECT_EQ(model->chats().relatedChats(), slowWay());

  // A renamed chat is related by its new title, on the next selection.
  model->chats().renameConversation(list[3].id, "Feeding schedule");
  // The rename changes neither the open chat nor its question, and a refresh for the same pair
  // does nothing. Going to another chat and back makes the list be worked out again, this time
  // without a wait.
  model->setSelectedID(list[1].id);
  model->chats().refreshRelated();
  model->setSelectedID(open.id);
  model->chats().refreshRelated();
  ASSERT_FALSE(model->chats().relatedChats().empty());
  EXPECT_EQ(model->chats().relatedChats().front().title, "Feeding schedule");
  EXPECT_EQ(model->chats().relatedChats(), slowWay());
}

TEST_F(ChatPipelineTest, RelatedPagesOfAChatTheUserHasLeftAreNeverShown) {
  const Uuid section = Uuid::random();
  fs::create_directories(dir / "Library");
  {
    // The stream is a temporary that closes at the end of the statement, so the page is on disk
    // before a KnowledgeBase is opened on the folder.
    std::ofstream(dir / "Library" / "sourdough.md") << "# Sourdough\nFeed the sourdough starter daily.\n";
  }
  // A store left open for a section the user has since removed is not searched.
  const Uuid removed = Uuid::random();
  fs::create_directories(dir / "Removed");
  {
    std::ofstream(dir / "Removed" / "starter.md") << "# Starter\nFeed the sourdough starter twice a day.\n";
  }
  // Three cases side by side: "Closed" is a workspace without an open store, "Kitchen" has both,
  // and `removed` has a store but no workspace. Only "Kitchen" may be searched.
  library().setWorkspaces({Workspace{Uuid::random(), "Closed", {}, "Closed", "personal", {}},
                        Workspace{section, "Kitchen", {}, "Library", "personal", {}}});
  library().setKbs({{section, std::make_shared<KnowledgeBase>(dir / "Library")},
                 {removed, std::make_shared<KnowledgeBase>(dir / "Removed")}});
  // Both selectors use this embedder, so a search of either section would be held by it.
  auto embedder = std::make_shared<HeldEmbedder>();
  library().setPageSelectors({{section, std::make_shared<HybridPageSelector>(embedder)},
                           {removed, std::make_shared<HybridPageSelector>(embedder)}});

  const Conversation chat = chatWith({user("how do I feed a sourdough starter")});
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  model->chats().refreshRelated();
  // embed() counts the call and then waits for `released`, so a count above zero means that the
  // search has begun and cannot yet have ended.
  ASSERT_TRUE(waitUntil([&] { return embedder->calls > 0; }));

  // The user moves on to an incognito chat while the search runs.
  model->chats().newConversation(true);
  model->chats().refreshRelated();
  // Released only after the second refresh, so the old result arrives when another chat is open
  // and must be dropped. The release is also needed for the searching thread to end, as embed()
  // does not look at its stop token.
  embedder->released = true;
  settle(300ms);
  EXPECT_TRUE(model->chats().relatedPages().empty());

  // Back on the chat, a new search shows its pages.
  model->setSelectedID(chat.id);
  model->chats().refreshRelated();
  ASSERT_TRUE(waitUntil([&] { return !model->chats().relatedPages().empty(); }));
  // The embedder gives every text the same vector, so by embedding the page in the removed section
  // would match just as well. A single result shows that its store was left out.
  ASSERT_EQ(model->chats().relatedPages().size(), 1u);
  EXPECT_EQ(model->chats().relatedPages().front().wikiKey, section.string());
  EXPECT_EQ(model->chats().relatedPages().front().wikiName, "Kitchen");
}

TEST_F(ChatPipelineTest, RatingTheSameAnswerTwiceClearsItAndTheChatIsSaved) {
  auto store = openStore();
  const Conversation chat = chatWith({user("q"), assistant("a")});
  model->chats().setConversations({chat});
  model->chats().rateMessage(chat.id, 1, 1);
  EXPECT_EQ(model->chats().conversations().front().messages[1].rating, 1);
  model->chats().rateMessage(chat.id, 1, 1);
  EXPECT_EQ(model->chats().conversations().front().messages[1].rating, std::nullopt);
  model->chats().rateMessage(chat.id, 1, 1);
  // A different rating replaces the one before instead of clearing it: 1 and then -1 leaves -1,
  // while 1 and then 1 left none.
  model->chats().rateMessage(chat.id, 1, -1);
  waitForSaves();
  EXPECT_EQ(store->load(chat.id).messages[1].rating, -1);

  QSignalSpy changed(model.get(), &AppModel::conversationsChanged);
  // The chat has two messages, so index 2 is one past the last. That and an unknown chat are both
  // ignored, without even a change signal.
  model->chats().rateMessage(chat.id, 2, 1);
  model->chats().rateMessage(Uuid::random(), 1, 1);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(ChatPipelineTest, RatingInAnIncognitoChatStaysInMemory) {
  auto store = openStore();
  Conversation chat = chatWith({user("q"), assistant("a")});
  chat.isIncognito = true;
  model->chats().setConversations({chat});
  model->chats().rateMessage(chat.id, 1, 1);
  waitForSaves();
  // The rating is kept for as long as the chat is in memory. The store is open, so a save made by
  // mistake would leave a file for the next check to find.
  EXPECT_EQ(model->chats().conversations().front().messages[1].rating, 1);
  EXPECT_FALSE(fs::exists(store->fileOf(chat.id)));
}

// ---- E-mail drafts ----

TEST_F(ChatPipelineTest, DraftEmailUsesTheChatModelAndRefusesCloudSendsWithoutAReadableHideList) {
  using Result = std::variant<EmailDraft, KBUpdateError::Case>;
  // The factory's lambda holds a copy of this pointer, so every provider it makes writes to the
  // one list and its size tells how many requests were sent in all.
  auto requests = std::make_shared<std::vector<ChatRequest>>();
  providerFactory = [requests](ProviderKind kind, const std::optional<std::string>& key) {
    return std::make_unique<ScriptedProvider>(kind, key, R"({"subject":"Lunch","body":"See you at noon."})",
                                              requests);
  };
  // The unknown chat ends before a provider is asked: after the next draft the list holds just one
  // request.
  EXPECT_EQ(QCoro::waitFor(draftOf(*model, Uuid::random(), "to Ann")), Result(KBUpdateError::Case::noUsableResponse))
      << "no such chat";

  const Conversation chat = chatWith({user("Shall we have lunch?"), assistant("Yes, at noon.")});
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  models().setProviderKind(ProviderKind::ollama);
  models().setModel("qwen3:8b");
  models().setLocalModels({"qwen3:8b"});  // the local server said so
  // The hide list matters only for what leaves the computer. With the same failure the local model
  // still writes the draft, and the cloud kind below is refused before a request is sent.
  guard().setHideListFailed(true);
  EXPECT_EQ(QCoro::waitFor(draftOf(*model, chat.id, "to Ann")), Result(EmailDraft{"Lunch", "See you at noon."}))
      << "the local model is used even while the hide list cannot be read";
  ASSERT_EQ(requests->size(), 1u);
  EXPECT_EQ(requests->back().model, "qwen3:8b");
  // The local request asks for no reasoning, while the cloud request at the end leaves the setting
  // empty.
  EXPECT_EQ(requests->back().reasoningEffort, "none");

  models().setProviderKind(ProviderKind::anthropic);
  EXPECT_EQ(QCoro::waitFor(draftOf(*model, chat.id, "to Ann")), Result(KBUpdateError::Case::hideListUnreadable));
  EXPECT_EQ(requests->size(), 1u) << "nothing went to the cloud model";

  // Only this flag changes between the refused draft and the one that works, so the refusal came
  // from the hide list alone.
  guard().setHideListFailed(false);
  EXPECT_EQ(QCoro::waitFor(draftOf(*model, chat.id, "to Ann")), Result(EmailDraft{"Lunch", "See you at noon."}));
  ASSERT_EQ(requests->size(), 2u);
  EXPECT_EQ(requests->back().reasoningEffort, std::nullopt);
}

}  // namespace chat_pipeline_tests
