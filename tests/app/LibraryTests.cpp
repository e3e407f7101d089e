// The Library's operations on the app model: sections restored and added, the refresh, the save job,
// applying and undoing, typed commands and removing a section.
#include <gtest/gtest.h>

#include <QCoroTask>

#include <atomic>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "ChatModelFixture.hpp"
#include "Library/GraphLayout.hpp"
#include "Library/GraphLayoutCache.hpp"
#include "Library/LibraryTexts.hpp"
#include "Navigation/SidebarTexts.hpp"
#include "Platform/Json.hpp"

namespace library_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kOneEdit = R"({"edits":[{"path":"topics/tulips","body":"Tulips bloom in April.","reason":"r"}]})";
constexpr const char* kNoEdits = R"({"edits":[]})";

// A local model that answers each request with the next scripted reply (the last one over and over), and
// can be held until released, so that a job can be caught while it runs.
class ScriptedModel final : public LLMProvider {
 public:
  explicit ScriptedModel(std::vector<std::string> replies) : replies_(replies.begin(), replies.end()) {}
  std::string id() const override { return "ollama"; }
  std::string displayName() const override { return "Scripted"; }
  bool isLocal() const override { return true; }
  void verifyPrivate(const std::string&, std::stop_token) const override {}
  void stream(const ChatRequest&, const TextSink& onText, std::stop_token) const override {
    ++calls;
    while (held) std::this_thread::sleep_for(1ms);
    std::string reply;
    {
      const std::lock_guard lock(mutex_);
      reply = replies_.front();
      if (replies_.size() > 1) replies_.pop_front();
    }
    onText(reply);
  }
  mutable std::atomic<int> calls{0};
  std::atomic<bool> held{false};

 private:
  mutable std::mutex mutex_;
  mutable std::deque<std::string> replies_;
};

void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// Awaits `task` and leaves its answer in `out`.
QCoro::Task<> answerInto(QCoro::Task<bool> task, std::optional<bool>* out) { *out = co_await task; }

class LibraryTest : public ChatModelTest {
 protected:
  std::shared_ptr<ScriptedModel> scripted = std::make_shared<ScriptedModel>(std::vector<std::string>{kOneEdit});
  std::deque<std::optional<fs::path>> chosenFolders;
  std::vector<FolderPanelRequest> panelRequests;

  void SetUp() override {
    providerFactory = [this](ProviderKind, const std::optional<std::string>&) -> std::unique_ptr<LLMProvider> {
      return std::make_unique<Forwarding>(scripted);
    };
    model = libraryModel();
    models().setLocalModels({"m1"});  // the local server said so
  }

  // A provider handing every call to the shared scripted model.
  struct Forwarding final : LLMProvider {
    explicit Forwarding(std::shared_ptr<ScriptedModel> to) : to(std::move(to)) {}
    std::string id() const override { return to->id(); }
    std::string displayName() const override { return to->displayName(); }
    bool isLocal() const override { return true; }
    void verifyPrivate(const std::string& m, std::stop_token s) const override { to->verifyPrivate(m, s); }
    void stream(const ChatRequest& r, const TextSink& t, std::stop_token s) const override { to->stream(r, t, s); }
    std::shared_ptr<ScriptedModel> to;
  };

  std::unique_ptr<AppModel> libraryModel() {
    Services services = testServices();
    services.folderPanel = [this](FolderPanelRequest request, std::function<void(std::optional<fs::path>)> answer) {
      panelRequests.push_back(request);
      auto next = chosenFolders.empty() ? std::nullopt : chosenFolders.front();
      if (!chosenFolders.empty()) chosenFolders.pop_front();
      answer(next);
    };
    auto m = makeModel(std::move(services));
    m->homeFolder = dir / "home";
    appOf(*m).library().setKbModelNames({{"ollama", "m1"}});
    return m;
  }

  // Lists a section on `folder` (made when missing) and opens it, as restoring does; `clock` is its store's.
  Uuid section(const std::string& name, const fs::path& folder, KnowledgeBase::Clock clock = {}) {
    fs::create_directories(folder);
    const std::string path = folder.string();
    Workspace workspace{Uuid::random(), name, bytesOf(path), folder.filename().string(), "other", std::nullopt};
    auto list = library().workspaces();
    list.push_back(workspace);
    library().setWorkspaces(list);
    auto kbs = library().kbs();
    kbs[workspace.id] = std::make_shared<KnowledgeBase>(folder, std::nullopt, std::move(clock));
    library().setKbs(kbs);
    auto folders = library().scopedURLs();
    folders[workspace.id] = folder;
    library().setScopedURLs(folders);
    return workspace.id;
  }

  void chat(Sensitivity sensitivity = Sensitivity::normal) {
    Conversation c = chatWith({user("Remember that tulips bloom in April."), assistant("Noted.")}, "Tulips");
    c.sensitivity = sensitivity;
    model->chats().setConversations({c});
    model->setSelectedID(c.id);
  }

  void refresh() {
    library().refreshWiki();
    ASSERT_TRUE(waitUntil([&] { return library().refreshesRunning() == 0; }));
    settle(50ms);
  }

  bool jobEnded() { return waitUntil([&] { return !library().kbJob().isWorking(); }, 10s); }
};

// ---- Sections ----

TEST_F(LibraryTest, RestoringKeepsAMissingSectionAndFillsThePageTree) {
  writeFile(dir / "Work" / "topics" / "tulips.md", "Tulips bloom in April.");
  const std::string work = (dir / "Work").string();
  const std::string travel = (dir / "Travel").string();
  const std::vector<Workspace> stored = {
      {Uuid::random(), "Work", bytesOf(work), "Work", "other", std::nullopt},
      {Uuid::random(), "Travel", bytesOf(travel), "Travel", "other", std::nullopt},
  };
  {
    SettingsStore settings(dir / "settings.json");
    settings.write("workspaces", bytesOf(nlohmann::json(stored).dump()));
  }
  model = libraryModel();
  models().setLocalModels({"m1"});  // the local server said so
  library().restoreWorkspaces();
  ASSERT_TRUE(waitUntil([&] { return !top().storeOpening().isStarting() && !library().isRestoring() && library().refreshesRunning() == 0 && !library().allWikiPages().empty(); }));

  EXPECT_EQ(library().workspaces().size(), 2u);
  EXPECT_FALSE(library().isUnavailable(stored[0].id));
  EXPECT_TRUE(library().isUnavailable(stored[1].id));
  ASSERT_EQ(library().allWikiPages().at(stored[0].id).size(), 1u);
  EXPECT_EQ(library().allWikiPages().at(stored[0].id).front().pageID, PageID::fromPath("topics/tulips"));
  EXPECT_EQ(model->notices().info(), LibraryTexts::missingSectionsNotice({"Travel"}));
  // The stored list still holds the missing section; once its folder is back, a refresh opens it.
  const auto written = SettingsStore(dir / "settings.json").readBytes("workspaces");
  ASSERT_TRUE(written);
  EXPECT_EQ(nlohmann::json::parse(stringOf(*written)).get<std::vector<Workspace>>().size(), 2u);
  writeFile(dir / "Travel" / "rome.md", "Rome.");
  refresh();
  EXPECT_FALSE(library().isUnavailable(stored[1].id));
  EXPECT_EQ(library().allWikiPages().at(stored[1].id).size(), 1u);
}

TEST_F(LibraryTest, AnUndecodableSectionListIsKeptAsideNotWrittenOver) {
  {
    SettingsStore settings(dir / "settings.json");
    settings.write("workspaces", bytesOf("[{\"id\":1}]"));
    settings.write("kbBookmark", bytesOf((dir / "Wiki").string()));
  }
  fs::create_directories(dir / "Wiki");
  model = libraryModel();
  models().setLocalModels({"m1"});  // the local server said so
  library().restoreWorkspaces();
  ASSERT_TRUE(waitUntil([&] { return !top().storeOpening().isStarting() && !library().isRestoring() && library().refreshesRunning() == 0; }));
  ASSERT_EQ(library().workspaces().size(), 1u);
  EXPECT_EQ(library().workspaces().front().name, "Personal");
  const SettingsStore settings(dir / "settings.json");
  EXPECT_EQ(settings.readBytes("workspaces.unreadable-1"), bytesOf("[{\"id\":1}]"));
}

TEST_F(LibraryTest, AddingRefusesAFolderNestedWithASectionAndKeepsTheChooserBesideIt) {
  const fs::path work = dir / "Notes" / "Work";
  section("Work", work);
  fs::create_directories(work / "inner");
  fs::create_directory_symlink(work, dir / "shortcut");
  const std::string same = "That folder is already one of your sections.";
  const std::string nested =
      "That folder is inside, or contains, another section. Choose a folder that is separate from your other sections.";
  struct Case {
    const char* name;
    fs::path chosen;
    std::string refusal;
  };
  const Case cases[] = {
      {"the same folder", work, same},
      {"a folder inside", work / "inner", nested},
      {"a folder containing it", dir / "Notes", nested},
      {"the same folder through a link", dir / "shortcut", same},
  };
  for (const Case& c : cases) {
    model->notices().clear(orvik::NoticeContext::Line::error);
    chosenFolders = {c.chosen};
    std::optional<bool> added;
    answerInto(library().addWorkspace("  Team ", "research", ""), &added);
    ASSERT_TRUE(waitUntil([&] { return added.has_value(); })) << c.name;
    EXPECT_FALSE(*added) << c.name;
    EXPECT_EQ(model->notices().error(), c.refusal) << c.name;
    EXPECT_EQ(library().workspaces().size(), 1u) << c.name;
    EXPECT_EQ(SettingsStore(dir / "settings.json").readString("lastWikiParent"), c.chosen.parent_path().string()) << c.name;
  }
  EXPECT_EQ(panelRequests.back().confirmTitle, "Use for “Team”");
}

TEST_F(LibraryTest, AddingAnEmptyFolderLaysOutItsStructureAndListsTheSection) {
  fs::create_directories(dir / "Research");
  chosenFolders = {dir / "Research"};
  std::optional<bool> added;
  answerInto(library().addWorkspace("  Studies ", "research", "   "), &added);
  ASSERT_TRUE(waitUntil([&] { return added.has_value() && library().refreshesRunning() == 0; }));
  ASSERT_TRUE(*added);
  ASSERT_EQ(library().workspaces().size(), 1u);
  const Workspace& added0 = library().workspaces().front();
  EXPECT_EQ(added0.name, "Studies");
  EXPECT_EQ(added0.folderName, "Research");
  EXPECT_EQ(added0.description, std::nullopt);
  EXPECT_TRUE(fs::is_directory(dir / "Research" / "concepts"));
  EXPECT_TRUE(library().kbs().contains(added0.id));
  EXPECT_TRUE(library().allWikiPages().contains(added0.id));

  // A blank name asks for nothing.
  std::optional<bool> blank;
  answerInto(library().addWorkspace("\n\n", "personal", ""), &blank);
  ASSERT_TRUE(waitUntil([&] { return blank.has_value(); }));
  EXPECT_FALSE(*blank);
  EXPECT_EQ(panelRequests.size(), 1u);
}

// Files whose names cannot be pages are named where the section is added, not only in the sidebar's tree;
// a folder whose files all show says nothing.
TEST_F(LibraryTest, AddingAFolderWithFilesThatCannotBePagesSaysSo) {
  struct Case {
    const char* folder;
    std::vector<const char*> files;
    std::optional<std::string> notice;
  };
  const std::vector<Case> cases = {
      {"Plain", {"garden-plan.md", "seeds.md"}, std::nullopt},
      {"Capitals", {"Garden Plan.md", "seeds.md"},
       "“Capitals” was added, but 1 of its files is not shown. " +
           SidebarTexts::filesNotShownDetail("Garden Plan.md")},
      {"Spaces", {"garden plan.md", "My Seeds.md"},
       "“Spaces” was added, but 2 of its files are not shown. " +
           SidebarTexts::filesNotShownDetail("My Seeds.md")},
  };
  for (const Case& c : cases) {
    fs::create_directories(dir / c.folder);
    for (const char* file : c.files) std::ofstream(dir / c.folder / file) << "# Notes\n";
    model->notices().clear(orvik::NoticeContext::Line::info);
    chosenFolders = {dir / c.folder};
    std::optional<bool> added;
    answerInto(library().addWorkspace(c.folder, "personal", ""), &added);
    ASSERT_TRUE(waitUntil([&] { return added.has_value() && library().refreshesRunning() == 0; })) << c.folder;
    ASSERT_TRUE(*added) << c.folder;
    if (c.notice)
      EXPECT_TRUE(waitUntil([&] { return model->notices().info() == c.notice; }))
          << c.folder << ": " << model->notices().info().value_or("none");
    else
      EXPECT_EQ(model->notices().info(), std::nullopt) << c.folder;
  }
}

TEST_F(LibraryTest, RemovingASectionDropsItsUndoRecordAndSelection) {
  const Uuid work = section("Work", dir / "Work");
  const Uuid home = section("Home", dir / "Home");
  library().setLastApplied(std::vector<WikiApplied>{{home, {}}, {work, {}}});
  library().setSelectedPage(PageRef{work, PageID::fromPath("a")});
  library().renameWorkspace(work, "Job");
  library().setWorkspaceDescription(work, "  ");
  EXPECT_EQ(library().workspaces().front().name, "Job");
  EXPECT_EQ(library().workspaces().front().description, "  ");
  library().removeWorkspace(work);
  EXPECT_EQ(library().workspaces().size(), 1u);
  EXPECT_FALSE(library().kbs().contains(work));
  EXPECT_EQ(library().lastApplied(), std::nullopt);
  EXPECT_EQ(library().selectedPage(), std::nullopt);
  EXPECT_TRUE(fs::is_directory(dir / "Work"));
}

// ---- Refresh ----

TEST_F(LibraryTest, ALateOlderRefreshNeverReplacesANewerOne) {
  const Uuid work = section("Work", dir / "Work");
  // Home's store is held inside a write (its clock waits), so a refresh's scan of it waits too.
  std::atomic<bool> holding{false};
  const Uuid home = section("Home", dir / "Home", [&] {
    while (holding) std::this_thread::sleep_for(1ms);
    return Date{};
  });
  writeFile(dir / "Home" / "garden.md", "Roses.");
  holding = true;
  std::thread writer([kb = library().kbs().at(home)] { kb->write(Page{"Slow", {}, {}, {}, "x"}, PageID::fromPath("slow")); });
  settle(50ms);
  library().refreshWiki();  // the older refresh: waits in Home's scan
  settle(200ms);
  library().removeWorkspace(home);  // the newer refresh, without Home, finishes first
  ASSERT_TRUE(waitUntil([&] { return library().allWikiPages().contains(work); }));
  holding = false;
  writer.join();
  ASSERT_TRUE(waitUntil([&] { return library().refreshesRunning() == 0; }));
  settle(100ms);
  // The older refresh finished last with Home's pages in it, and was dropped.
  EXPECT_FALSE(library().allWikiPages().contains(home));
  EXPECT_FALSE(library().libraryScans().contains(home));
  EXPECT_TRUE(std::none_of(library().libraryGraph().nodes.begin(), library().libraryGraph().nodes.end(),
                           [&](const LibraryGraph::Node& node) { return node.sectionID == home; }));
}

// A start whose graph has not changed since the last run takes the layout kept then; a changed graph is
// laid out again, and its layout kept in turn.
TEST_F(LibraryTest, TheGraphsLayoutIsKeptBetweenRunsWhileTheGraphIsUnchanged) {
  const fs::path data = dir / "data";
  library().graphLayoutFolder = [data] { return data; };
  const fs::path file = data / "library-graph.layout";
  section("Work", dir / "Work");
  writeFile(dir / "Work" / "tulips.md", "Tulips, see [[roses]].");
  writeFile(dir / "Work" / "roses.md", "Roses.");
  refresh();
  const LibraryGraph graph = library().libraryGraph();
  ASSERT_EQ(graph.nodes.size(), 3u);
  EXPECT_EQ(library().libraryGraphPositions(), GraphLayout::positions(graph, 1000));
  const std::string key = GraphLayout::key(graph, 1000);
  EXPECT_EQ(GraphLayoutCache::read(file, key, 3, 1000), GraphLayout::positions(graph, 1000));

  // The next run: a layout kept under this graph's key is shown as it was kept.
  const std::vector<GraphLayout::Point> kept = {{1, 2}, {3, 4}, {5, 6}};
  GraphLayoutCache::write(file, key, kept);
  library().setLibraryGraph({});
  library().setLibraryGraphPositions({});
  refresh();
  EXPECT_EQ(library().libraryGraph(), graph);
  EXPECT_EQ(library().libraryGraphPositions(), kept);

  // A new page changes the graph: laid out afresh and kept.
  writeFile(dir / "Work" / "lilies.md", "Lilies, see [[tulips]].");
  refresh();
  const LibraryGraph grown = library().libraryGraph();
  ASSERT_EQ(grown.nodes.size(), 4u);
  EXPECT_EQ(library().libraryGraphPositions(), GraphLayout::positions(grown, 1000));
  EXPECT_EQ(GraphLayoutCache::read(file, GraphLayout::key(grown, 1000), 4, 1000), GraphLayout::positions(grown, 1000));
}

TEST_F(LibraryTest, EnteringTheLibraryPlaceReadsTheSectionsAgainEveryTime) {
  const Uuid work = section("Work", dir / "Work");
  refresh();
  ASSERT_TRUE(library().allWikiPages().at(work).empty());
  // Pages written by another program appear when the Library place is entered, also when it shows already.
  for (const char* name : {"tulips", "roses"}) {
    writeFile(dir / "Work" / (std::string(name) + ".md"), "Flowers.");
    const std::size_t before = library().allWikiPages().at(work).size();
    model->setSidebarMode(SidebarMode::wiki);
    ASSERT_TRUE(waitUntil([&] { return library().allWikiPages().at(work).size() == before + 1; })) << name;
  }
  // Another place reads nothing.
  writeFile(dir / "Work" / "lilies.md", "Flowers.");
  model->setSidebarMode(SidebarMode::notes);
  settle(100ms);
  EXPECT_EQ(library().refreshesRunning(), 0);
  EXPECT_EQ(library().allWikiPages().at(work).size(), 2u);
}

// ---- The save job ----

TEST_F(LibraryTest, ASaveEndsInAReviewANoticeOrAnErrorSentence) {
  struct Case {
    const char* name;
    std::vector<std::string> replies;
    Sensitivity sensitivity;
    bool review;
    std::optional<std::string> notice;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"a change", {kOneEdit}, Sensitivity::normal, true, std::nullopt, std::nullopt},
      {"a Private chat's change", {kOneEdit}, Sensitivity::sensitive, true, std::nullopt, std::nullopt},
      {"nothing worth saving", {kNoEdits}, Sensitivity::normal, false,
       "Orvik couldn’t find anything specific to save. Try telling it what to remember, for example: “Remember that …”, "
       "then save again.",
       std::nullopt},
      {"an answer that is no JSON", {"I would rather not."}, Sensitivity::normal, false, std::nullopt,
       "The model’s answer couldn’t be understood. Try again, or choose a more capable model."},
  };
  section("Work", dir / "Work");
  for (const Case& c : cases) {
    scripted = std::make_shared<ScriptedModel>(c.replies);
    chat(c.sensitivity);
    model->notices().clear(orvik::NoticeContext::Line::error);
    model->notices().clear(orvik::NoticeContext::Line::info);
    library().saveToKnowledgeBase();
    ASSERT_TRUE(jobEnded()) << c.name;
    const KBReview* review = library().kbJob().reviewOrNull();
    EXPECT_EQ(review != nullptr, c.review) << c.name;
    if (review) {
      ASSERT_EQ(review->groups.size(), 1u) << c.name;
      EXPECT_EQ(review->groups.front().proposal.changes.front().pageID, PageID::fromPath("topics/tulips")) << c.name;
      EXPECT_EQ(review->isPrivate, c.sensitivity == Sensitivity::sensitive) << c.name;
      EXPECT_EQ(review->conversationTitle, "Tulips") << c.name;
    }
    EXPECT_EQ(model->notices().info(), c.notice) << c.name;
    EXPECT_EQ(model->notices().error(), c.error) << c.name;
    library().cancelKBJob();
  }
}

TEST_F(LibraryTest, CancellingASaveEndsItSilently) {
  section("Work", dir / "Work");
  chat();
  scripted->held = true;
  library().saveToKnowledgeBase();
  // A save runs in the background, and no second one starts meanwhile.
  EXPECT_TRUE(library().kbJob().isWorking());
  EXPECT_TRUE(library().kbInBackground());
  EXPECT_FALSE(library().canSaveToKnowledgeBase());
  ASSERT_TRUE(waitUntil([&] { return scripted->calls > 0; }));
  library().cancelKBJob();
  EXPECT_TRUE(library().kbJob().isIdle());
  scripted->held = false;
  settle(300ms);
  EXPECT_TRUE(library().kbJob().isIdle());
  EXPECT_EQ(model->notices().error(), std::nullopt);
  EXPECT_EQ(model->notices().info(), std::nullopt);
}

TEST_F(LibraryTest, SaveIsRefusedWithoutAModelAndOnTheFeedReader) {
  section("Work", dir / "Work");
  chat();
  model->setSidebarMode(SidebarMode::rss);
  EXPECT_FALSE(library().canSaveToKnowledgeBase());
  library().saveToKnowledgeBase();
  EXPECT_TRUE(library().kbJob().isIdle());
  model->setSidebarMode(SidebarMode::chats);
  library().setKbModelNames({{"ollama", ""}});
  library().saveToKnowledgeBase();
  ASSERT_TRUE(jobEnded());
  EXPECT_TRUE(library().kbJob().isIdle());
  EXPECT_EQ(model->notices().error(), "Choose a model for the Library in Settings → Library.");
}

// ---- Applying and undo ----

PageChange newPage(const std::string& path, const std::string& body) {
  return PageChange{PageID::fromPath(path), std::nullopt, Page{path, {}, {}, {}, body}, "r", {}, {}, {}, false, false};
}

TEST_F(LibraryTest, ASecondSectionFailingAfterTheFirstWasWrittenNamesWhatStayed) {
  const Uuid work = section("Work", dir / "Work");
  const Uuid home = section("Home", dir / "Home");
  // Home's page appeared on disk after the review saw it as new.
  writeFile(dir / "Home" / "garden.md", "Someone else wrote this.");
  KBReview review{Uuid::random(), "Chat",
                  {{work, "Work", {{newPage("one", "One."), newPage("two", "Two.")}, {}}},
                   {home, "Home", {{newPage("garden", "Mine.")}, {}}}},
                  false, false, {}};
  library().applyKBReview(review, {{work, PageID::fromPath("one")}, {work, PageID::fromPath("two")}, {home, PageID::fromPath("garden")}});
  EXPECT_TRUE(library().kbJob().isIdle());
  ASSERT_TRUE(waitUntil([&] { return model->notices().error().has_value() && library().refreshesRunning() == 0; }));
  EXPECT_EQ(*model->notices().error(),
            "Couldn’t write to your Library: “garden” changed on disk after you reviewed it, so nothing was saved. Save "
            "again to review the new version. Saved 2 pages: 2 to “Work”. You can undo that.");
  ASSERT_TRUE(library().lastApplied().has_value());
  ASSERT_EQ(library().lastApplied()->size(), 1u);
  EXPECT_EQ(library().lastApplied()->front().workspaceID, work);
  EXPECT_EQ(model->notices().library(), std::nullopt);
  EXPECT_TRUE(fs::exists(dir / "Work" / "one.md"));

  library().undoLastSave();
  ASSERT_TRUE(waitUntil([&] { return model->notices().library().has_value(); }));
  EXPECT_EQ(*model->notices().library(), "Undid the last save. The undone text is kept in each page’s history.");
  EXPECT_FALSE(fs::exists(dir / "Work" / "one.md"));
  EXPECT_EQ(library().lastApplied(), std::nullopt);
}

// Lists "Work" and "Home" as stored sections and leaves in their folders what a save of the page "one" into
// Work and "garden" into Home leaves when Orvik is killed after its first `written` pages.
std::vector<Workspace> cutShortSave(const fs::path& root, int written) {
  const std::vector<Workspace> stored = {
      {Uuid::random(), "Work", bytesOf((root / "Work").string()), "Work", "other", std::nullopt},
      {Uuid::random(), "Home", bytesOf((root / "Home").string()), "Home", "other", std::nullopt}};
  const Uuid save = Uuid::random();
  const PageChange changes[] = {newPage("one", "One."), newPage("garden", "Mine.")};
  for (int index = 0; index < 2; ++index) {
    KnowledgeBase kb(root / stored[index].name);
    kb.beginSave({save, {stored[0].id, stored[1].id}, {}, {SaveJournal::entry(changes[index].pageID, std::nullopt, changes[index].after)}});
  }
  for (int index = 0; index < written; ++index)
    KnowledgeBase(root / stored[index].name).write(changes[index].after, changes[index].pageID);
  SettingsStore(root / "settings.json").write("workspaces", bytesOf(nlohmann::json(stored).dump()));
  return stored;
}

TEST_F(LibraryTest, AStartAfterASaveWasCutShortPutsBackWhatItWroteAndSaysSo) {
  cutShortSave(dir.path(), 1);
  model = libraryModel();
  models().setLocalModels({"m1"});  // the local server said so
  library().restoreWorkspaces();
  ASSERT_TRUE(waitUntil([&] { return model->notices().error().has_value() && library().refreshesRunning() == 0; }));
  EXPECT_EQ(*model->notices().error(),
            "Orvik closed before your last save to the Library was done, so the 1 page it had written was put back "
            "and nothing of it is in your Library. Save the chat again to add it.");
  EXPECT_FALSE(fs::exists(dir / "Work" / "one.md"));
  EXPECT_FALSE(fs::exists(dir / "Home" / "garden.md"));
  EXPECT_EQ(library().lastApplied(), std::nullopt);
  EXPECT_FALSE(fs::exists(dir / "Work" / ".sundrelane" / "save-journal"));
}

TEST_F(LibraryTest, AStartAfterASaveWasCutShortAtItsEndKeepsItWithItsUndo) {
  cutShortSave(dir.path(), 2);
  model = libraryModel();
  models().setLocalModels({"m1"});  // the local server said so
  library().restoreWorkspaces();
  ASSERT_TRUE(waitUntil([&] { return model->notices().library().has_value() && library().refreshesRunning() == 0; }));
  EXPECT_EQ(*model->notices().library(),
            "Orvik closed at the end of your last save to the Library; all of it was written. Saved 2 pages: 1 to "
            "“Work”, 1 to “Home”.");
  EXPECT_EQ(model->notices().error(), std::nullopt);
  ASSERT_TRUE(library().lastApplied().has_value());
  library().undoLastSave();
  ASSERT_TRUE(waitUntil([&] { return !library().lastApplied().has_value(); }));
  EXPECT_FALSE(fs::exists(dir / "Work" / "one.md"));
  EXPECT_FALSE(fs::exists(dir / "Home" / "garden.md"));
}

TEST_F(LibraryTest, AnUndoRacingANewerSaveLeavesTheNewerSavesRecord) {
  const Uuid work = section("Work", dir / "Work");
  library().applyKBReview(KBReview{Uuid::random(), "Chat", {{work, "Work", {{newPage("one", "One.")}, {}}}}, false, false, {}},
                       {{work, PageID::fromPath("one")}});
  ASSERT_TRUE(waitUntil([&] { return library().lastApplied().has_value() && library().refreshesRunning() == 0; }));
  EXPECT_EQ(model->notices().library(), "Saved 1 page: 1 to “Work”.");
  // The undo of the first save and a second save are asked at once; the writes run one after the other.
  library().undoLastSave();
  library().applyKBReview(KBReview{Uuid::random(), "Chat", {{work, "Work", {{newPage("two", "Two.")}, {}}}}, false, false, {}},
                       {{work, PageID::fromPath("two")}});
  ASSERT_TRUE(waitUntil([&] {
    return library().refreshesRunning() == 0 && library().lastApplied() && library().lastApplied()->front().changes.size() == 1 &&
           library().lastApplied()->front().changes.front().pageID == PageID::fromPath("two");
  }));
  settle(200ms);
  ASSERT_TRUE(library().lastApplied().has_value());  // the undo finished later and left the newer record alone
  EXPECT_FALSE(fs::exists(dir / "Work" / "one.md"));
  EXPECT_TRUE(fs::exists(dir / "Work" / "two.md"));
}

// ---- Typed commands and removing a section ----

TEST_F(LibraryTest, ATypedUpdateBecomesAReviewAndAnIncognitoChatIsRefused) {
  const Uuid work = section("Work", dir / "Work");
  chat(Sensitivity::sensitive);
  EXPECT_TRUE(model->sending().send("update my Work library to say that tulips bloom in April"));
  ASSERT_TRUE(waitUntil([&] { return library().kbJob().reviewOrNull() != nullptr; }, 10s));
  const KBReview& review = *library().kbJob().reviewOrNull();
  EXPECT_TRUE(review.isInstruction);
  EXPECT_TRUE(review.isPrivate);  // made from a Private chat, its revisions stay local
  EXPECT_EQ(review.groups.front().workspaceID, work);
  EXPECT_EQ(review.conversationTitle, "Your change to “Work”");
  ASSERT_EQ(model->selectedChat()->messages.size(), 4u);
  EXPECT_EQ(model->selectedChat()->messages[3].content,
            "Working on your change to “Work”. I’ll show you exactly what would change, and nothing is saved until you "
            "approve it.");
  library().cancelKBJob();

  model->chats().modifyConversations([](auto& list) { list[0].isIncognito = true; });
  EXPECT_TRUE(model->sending().send("update my Work library to say that roses are red"));
  EXPECT_EQ(model->notices().error(), "This chat is incognito, so it can’t change your Library. Turn the ghost off first.");
  EXPECT_TRUE(library().kbJob().isIdle());
}

TEST_F(LibraryTest, ATypedDeleteAsksForConfirmationAndAFileAddedMeanwhileStopsIt) {
  const fs::path folder = dir / "home" / "Library" / "Work";
  const Uuid work = section("Work", folder);
  writeFile(folder / "one.md", "One.");
  chat();
  EXPECT_TRUE(model->sending().send("delete my Work library"));
  ASSERT_TRUE(waitUntil([&] { return library().pendingWikiDeletion().has_value(); }));
  EXPECT_EQ(library().pendingWikiDeletion()->pageCount, 1);
  ASSERT_TRUE(waitUntil([&] { return model->selectedChat()->messages.size() == 4; }));
  EXPECT_EQ(model->selectedChat()->messages[3].content,
            "To delete “Work” I need you to confirm. Nothing has been deleted yet.");

  // A file that came into the folder while the question stood is seen at confirmation.
  writeFile(folder / "photo.jpg", "jpeg");
  library().confirmWikiDeletion(*library().pendingWikiDeletion());
  ASSERT_TRUE(waitUntil([&] { return model->notices().error().has_value(); }));
  EXPECT_EQ(*model->notices().error(),
            "Couldn’t move the “Work” folder to the Trash: The folder for “Work” holds 1 file that aren’t Library pages, "
            "so I won’t move it to the Trash. Use Remove in Settings, then delete it yourself in the file manager.");
  EXPECT_TRUE(fs::exists(folder / "one.md"));
  EXPECT_EQ(library().workspaces().size(), 1u);
  EXPECT_EQ(library().pendingWikiDeletion(), std::nullopt);
  EXPECT_TRUE(library().kbs().contains(work));
}

TEST_F(LibraryTest, ADeleteOfABroadFolderIsAnsweredInTheChatAndAsksNothing) {
  section("Work", dir / "home" / "Documents");
  chat();
  EXPECT_TRUE(model->sending().send("delete my Work library"));
  ASSERT_TRUE(waitUntil([&] { return model->selectedChat()->messages.size() == 4; }));
  EXPECT_EQ(model->selectedChat()->messages[3].content,
            "“Work” uses a broad folder (" + (dir / "home" / "Documents").string() +
                "), so I won’t move it to the Trash. Use Remove in Settings, then delete the pages yourself in the file "
                "manager.");
  EXPECT_EQ(library().pendingWikiDeletion(), std::nullopt);
}

}  // namespace

}  // namespace library_tests
