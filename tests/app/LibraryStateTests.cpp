// The Library state alone, made from a context of its own: a settings file and a folder chooser that
// answers what the test says. No app model, no window.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChatModelFixture.hpp"
#include "FakeTimers.hpp"
#include "NoticeLog.hpp"
#include "Library/LibraryHost.hpp"
#include "Library/LibraryState.hpp"
#include "Library/LibraryTexts.hpp"
#include "Library/ReaderTexts.hpp"
#include "Platform/Json.hpp"
#include "Platform/SettingsStore.hpp"
#include "support/TempDir.hpp"

namespace library_state_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

class LibraryStateTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path settingsFile = dir / "settings.json";
  std::optional<fs::path> panelAnswer;  // what the folder chooser answers; none: cancelled
  int panels = 0;

  std::shared_ptr<FakeTimers::Clock> clock = std::make_shared<FakeTimers::Clock>();
  NoticeLog log{std::make_shared<FakeTimers>(clock)};

  // A Library reporting to `notices`, or to the log.
  std::unique_ptr<LibraryState> libraryState(Notices* notices = nullptr) {
    AppContext context = log.context();
    if (notices) context.notices = notices;
    context.settings = std::make_shared<SettingsStore>(settingsFile);
    context.timers = std::make_shared<FakeTimers>(clock);
    context.askForFolder = [this](FolderPanelRequest) -> QCoro::Task<std::optional<fs::path>> {
      ++panels;
      co_return panelAnswer;
    };
    context.documentsFolder = [this] { return dir.path(); };
    return std::make_unique<LibraryState>(std::move(context));
  }

  static void writePage(const fs::path& folder, const std::string& path, const std::string& title,
                        const std::string& body) {
    KnowledgeBase kb(folder);
    Page page;
    page.title = title;
    page.body = body;
    kb.write(page, PageID::fromPath(path));
  }
};

// A local model that gives the same answer to every request.
class OneAnswer final : public LLMProvider {
 public:
  explicit OneAnswer(std::string answer) : answer_(std::move(answer)) {}
  std::string id() const override { return "ollama"; }
  std::string displayName() const override { return "One answer"; }
  bool isLocal() const override { return true; }
  void verifyPrivate(const std::string&, std::stop_token) const override {}
  void stream(const ChatRequest&, const TextSink& onText, std::stop_token) const override { onText(answer_); }

 private:
  std::string answer_;
};

// The rest of the app as the Library's jobs see it: one selected chat, a local model that proposes one
// page, and a record of what was asked of the chats and the composer.
class FakeLibraryHost final : public LibraryHost {
 public:
  Conversation selected = chatWith({user("Remember that tulips bloom in April."), assistant("Noted.")}, "Tulips");
  std::shared_ptr<LLMProvider> model = std::make_shared<OneAnswer>(
      R"({"edits":[{"path":"topics/tulips","body":"Tulips bloom in April.","reason":"r"}]})");
  std::vector<std::string> installed{"m1"};
  std::vector<ProviderKind> asked;  // the provider kinds asked for, in order

  const Conversation* selectedChat() const override { return &selected; }
  std::optional<Uuid> selectedChatID() const override { return selected.id; }
  std::optional<Conversation> chat(const Uuid& id) const override {
    return id == selected.id ? std::optional(selected) : std::nullopt;
  }
  bool isStreaming(const Uuid&) const override { return false; }
  bool onFeedReader() const override { return false; }
  void editSelectedChat(const std::function<void(Conversation&)>& edit) override { edit(selected); }
  void giveBack(const std::string&, std::string) override {}
  void restoreDraft(const std::string&) override {}
  // Told of each digest of the selected chat's documents.
  std::function<void()> digesting;
  QCoro::Task<> digestDocuments(Uuid, std::shared_ptr<LLMProvider>, std::string, std::size_t,
                                std::function<void(const std::string&)>, std::stop_token) override {
    if (digesting) digesting();
    co_return;
  }
  QCoro::Task<ModelChoice> provider(ProviderKind kind, std::function<std::string()> name) override {
    asked.push_back(kind);
    co_return ModelChoice{model, name()};
  }
  std::vector<std::string> localModels() const override { return installed; }
  bool onDeviceEmbeddings() const override { return false; }
  bool hideListFailed() const override { return false; }
  std::shared_ptr<const OutboundPrivacy> libraryPrivacy() const override { return nullptr; }
  fs::path homeFolder() const override { return {}; }
};

}  // namespace

TEST_F(LibraryStateTest, ASectionAddedIsStoredAndTheNextRunReopensItWithItsPages) {
  const fs::path garden = dir / "Garden";
  fs::create_directories(garden);
  writePage(garden, "beds", "Raised beds", "Dig in the compost.");
  {
    auto library = libraryState();
    QSignalSpy opened(library.get(), &LibraryState::sectionsOpened);
    QSignalSpy added(library.get(), &LibraryState::sectionAdded);
    panelAnswer = garden;
    ASSERT_TRUE(QCoro::waitFor(library->addWorkspace("  Garden ", "personal", "")));
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(added.count(), 1);
    ASSERT_EQ(library->workspaces().size(), 1u);
    EXPECT_EQ(library->workspaces().front().name, "Garden");
    EXPECT_EQ(library->scopedURLs().begin()->second, garden);
    ASSERT_TRUE(waitUntil([&] { return library->refreshesRunning() == 0; }));

    // A folder inside the section is refused, with the reason on the error line, and nothing is added.
    log.errors.clear();
    fs::create_directories(garden / "inner");
    panelAnswer = garden / "inner";
    EXPECT_FALSE(QCoro::waitFor(library->addWorkspace("Inner", "", "")));
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(library->workspaces().size(), 1u);
  }

  auto next = libraryState();
  // The reading may be over before the call returns, so only its end is waited for.
  next->restoreWorkspaces();
  ASSERT_TRUE(waitUntil([&] { return !next->isRestoring() && next->refreshesRunning() == 0; }));
  ASSERT_EQ(next->workspaces().size(), 1u);
  const Uuid id = next->workspaces().front().id;
  EXPECT_FALSE(next->isUnavailable(id));
  ASSERT_EQ(next->allWikiPages().at(id).size(), 1u);
  EXPECT_EQ(next->allWikiPages().at(id).front().title, "Raised beds");
  EXPECT_EQ(next->sourceLabel(id.string() + "#beds"), "Raised beds");
}

TEST_F(LibraryStateTest, LinksSelectTheirPageAndTheReaderLoadsIt) {
  const fs::path garden = dir / "Garden";
  fs::create_directories(garden);
  writePage(garden, "beds", "Raised beds", "See [[Compost heap]].");
  writePage(garden, "soil/compost", "Compost heap", "Turn it weekly.");
  auto library = libraryState();
  const Uuid id = Uuid::random();
  library->setWorkspaces({Workspace{id, "Garden", {}, "Garden", "personal", std::nullopt}});
  library->setKbs({{id, std::make_shared<KnowledgeBase>(garden)}});
  QSignalSpy wanted(library.get(), &LibraryState::pageWanted);
  const std::vector<std::string>& notices = log.infos;

  // With no page lists yet the Library is read first; then the title finds the page.
  QCoro::waitFor(library->openPage("compost heap"));
  EXPECT_EQ(wanted.count(), 1);
  EXPECT_EQ(library->selectedPage(), (PageRef{id, PageID::fromPath("soil/compost")}));
  ASSERT_TRUE(waitUntil([&] { return library->shownPage().has_value(); }));
  EXPECT_EQ(library->shownPage()->page.title, "Compost heap");

  library->openPageAt("beds");
  ASSERT_TRUE(waitUntil([&] { return library->shownPage() && library->shownPage()->page.title == "Raised beds"; }));

  QCoro::waitFor(library->openPage("Greenhouse"));
  EXPECT_EQ(wanted.count(), 1);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices.front(), ReaderTexts::noPageCalled("Greenhouse"));

  // A page whose section has no open store has none, and the reader shows nothing.
  library->setSelectedPage(PageRef{Uuid::random(), PageID::fromPath("notes")});
  EXPECT_EQ(library->selectedKB(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return !library->shownPage().has_value(); }));
}

TEST_F(LibraryStateTest, ASaveWithItsHostEndsInAReviewThatIsWrittenAndUndone) {
  const fs::path garden = dir / "Garden";
  fs::create_directories(garden);
  Notices lines(std::make_shared<FakeTimers>(clock), nullptr);
  auto library = libraryState(&lines);
  FakeLibraryHost host;
  // Without a host nothing may start.
  EXPECT_FALSE(library->canSaveToKnowledgeBase());
  library->setHost(&host);
  const Uuid id = Uuid::random();
  library->setWorkspaces({Workspace{id, "Garden", {}, "Garden", "personal", std::nullopt}});
  library->setKbs({{id, std::make_shared<KnowledgeBase>(garden)}});
  // The local kind's model is the first one installed until one is chosen.
  EXPECT_EQ(library->currentKBModel(), "m1");

  ASSERT_TRUE(library->canSaveToKnowledgeBase());
  // The job keeps its chat in memory while it digests it, and goes on from the chat as the digests left it.
  bool keptWhileDigesting = false;
  host.digesting = [&] {
    keptWhileDigesting = library->worksOnChat(host.selected.id);
    host.selected.title = "Tulips, digested";
  };
  lines.report("Earlier.");
  lines.report("Earlier notice.", NoticeContext::info());
  library->saveToKnowledgeBase();
  // A save starting clears the error and information lines.
  EXPECT_EQ(lines.error(), std::nullopt);
  EXPECT_EQ(lines.info(), std::nullopt);
  // Working or, with an answer this quick, already waiting for review: either way one job at a time.
  EXPECT_FALSE(library->kbJob().isIdle());
  EXPECT_FALSE(library->canSaveToKnowledgeBase());
  ASSERT_TRUE(waitUntil([&] { return library->kbJob().reviewOrNull() != nullptr; }, std::chrono::seconds(10)));
  EXPECT_EQ(host.asked, std::vector<ProviderKind>{ProviderKind::ollama});
  const KBReview review = *library->kbJob().reviewOrNull();
  EXPECT_TRUE(keptWhileDigesting);
  EXPECT_FALSE(library->worksOnChat(host.selected.id)) << "not once the job waits for its review";
  EXPECT_EQ(review.conversationTitle, "Tulips, digested");
  ASSERT_EQ(review.groups.size(), 1u);
  EXPECT_EQ(review.groups.front().workspaceID, id);

  const ChangeKey tulips{id, PageID::fromPath("topics/tulips")};
  library->applyKBReview(review, {tulips});
  EXPECT_TRUE(library->kbJob().isIdle());
  ASSERT_TRUE(waitUntil([&] { return library->lastApplied().has_value() && library->refreshesRunning() == 0; }));
  EXPECT_TRUE(fs::exists(garden / "topics" / "tulips.md"));
  ASSERT_TRUE(lines.library().has_value());
  EXPECT_EQ(*lines.library(), LibraryTexts::savedNotice({{"Garden", 1}}));

  library->undoLastSave();
  ASSERT_TRUE(waitUntil([&] { return !library->lastApplied().has_value() && library->refreshesRunning() == 0; }));
  EXPECT_FALSE(fs::exists(garden / "topics" / "tulips.md"));
  // The Library's notice line clears itself ten seconds after its last sentence.
  ASSERT_TRUE(lines.library().has_value());
  clock->advance(std::chrono::seconds(9));
  EXPECT_TRUE(lines.library().has_value());
  clock->advance(std::chrono::seconds(1));
  EXPECT_FALSE(lines.library().has_value());
}

TEST_F(LibraryStateTest, TheLibraryModelIsASettingReadAgainByTheNextRun) {
  {
    auto library = libraryState();
    QSignalSpy changed(library.get(), &LibraryState::kbModelChanged);
    library->setKBProvider(ProviderKind::anthropic);
    EXPECT_EQ(library->currentKBModel(), "claude-sonnet-5-5");
    library->setKBModel("claude-other");
    EXPECT_EQ(changed.count(), 2);
  }
  auto next = libraryState();
  EXPECT_EQ(next->kbProviderKind(), ProviderKind::anthropic);
  EXPECT_EQ(next->currentKBModel(), "claude-other");
}

TEST_F(LibraryStateTest, StartsFromTheDeclaredValuesOfTheJobAndTheMatcher) {
  auto library = libraryState();
  EXPECT_TRUE(library->kbSheetVisible());
  EXPECT_FALSE(library->kbInBackground());
  EXPECT_TRUE(library->kbJob().isIdle());
  EXPECT_EQ(library->pageMatchingName(), "Keywords only");
  EXPECT_EQ(library->kbProviderKind(), ProviderKind::ollama);
}

TEST_F(LibraryStateTest, ValuesWithoutEqualityNotifyOnEveryAssignment) {
  auto library = libraryState();
  QSignalSpy job(library.get(), &LibraryState::kbJobChanged);
  library->setKbJob(KBJobState::idle());
  library->setKbJob(KBJobState::idle());
  EXPECT_EQ(job.count(), 2);
  QSignalSpy selectors(library.get(), &LibraryState::pageMatchingChanged);
  library->setPageSelectors({});
  library->setPageSelectors({});
  EXPECT_EQ(selectors.count(), 2);
}

TEST_F(LibraryStateTest, AJobInTheBackgroundDoesNotRaiseItsReview) {
  auto library = libraryState();
  library->setKbSheetVisible(false);
  library->setKbInBackground(true);
  library->setKbJob(KBJobState::review(KBReview{Uuid::random(), "Chat", {}, false, false, {}}));
  EXPECT_FALSE(library->kbSheetVisible());
  library->setKbJob(KBJobState::idle());
  EXPECT_TRUE(library->kbSheetVisible());
  EXPECT_FALSE(library->kbInBackground());

  library->setKbSheetVisible(false);
  library->setKbJob(KBJobState::working());
  EXPECT_FALSE(library->kbSheetVisible());
  library->setKbJob(KBJobState::review(KBReview{Uuid::random(), "Chat", {}, true, false, {}}));
  EXPECT_TRUE(library->kbSheetVisible());
}

// The Library's model settings are written only by their operations: made from what is stored, the state
// reads them and writes nothing back.
TEST_F(LibraryStateTest, ReadsItsStoredModelSettingsWithoutWritingThemBack) {
  struct Case {
    const char* key;
    const char* stored;
    std::function<void(const LibraryState&)> check;
  };
  const std::vector<Case> cases = {
      {"kbProvider", R"({"kind":"string","value":"openrouter"})",
       [](const LibraryState& l) { EXPECT_EQ(l.kbProviderKind(), ProviderKind::openrouter); }},
      {"kbModels", R"({"kind":"object","value":{"openai":"gpt"}})",
       [](const LibraryState& l) { EXPECT_EQ(l.kbModelNames().size(), 1u); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string text = std::string(R"({"version":1,"values":{")") + c.key + R"(":)" + c.stored + "}}";
    std::ofstream(settingsFile, std::ios::trunc) << text;
    auto library = libraryState();
    c.check(*library);
    std::ifstream in(settingsFile);
    const auto values = nlohmann::json::parse(in).at("values");
    ASSERT_TRUE(values.contains(c.key));
    EXPECT_EQ(values.at(c.key), nlohmann::json::parse(c.stored));
  }
}

}  // namespace library_state_tests
