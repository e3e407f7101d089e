// The agent state made from a host of the test's own, without an app model or a window: a run from goal
// to answer, its hand-offs to the chat, the Library review and the desktop, and the log's rows.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "Agent/AgentLogRows.hpp"
#include "Agent/AgentSheetView.hpp"
#include "Agent/AgentState.hpp"
#include "Agent/AgentTexts.hpp"
#include "ChatModelFixture.hpp"
#include "core/Retrieval/ScriptedProvider.hpp"
#include "support/DesktopEnv.hpp"
#include "support/FileText.hpp"

namespace agent_state_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;

namespace {

// A host that keeps everything in memory: one open chat, a scripted chat model, a to-do list that saves at
// once, no Library sections, and a record of what the agent handed on.
class FakeHost final : public AgentHost {
 public:
  bool shown = false;
  std::optional<Conversation> selected;
  std::shared_ptr<LLMProvider> provider;
  std::string model = "m1";
  bool busy = false;
  std::vector<std::string> errors;
  std::vector<KBReview> reviews;
  std::vector<std::pair<Uuid, std::string>> answers;
  std::vector<std::string> urls;
  std::vector<TodoItem> list;

  bool sheetShown() const override { return shown; }
  void showSheet(bool show) override { shown = show; }
  std::string modelName() const override { return model; }
  std::optional<Conversation> selectedChat() const override { return selected; }
  QCoro::Task<ModelChoice> chatModel() override { co_return ModelChoice{provider, model}; }
  bool hideListFailed() const override { return false; }
  std::shared_ptr<const OutboundPrivacy> libraryPrivacy() const override { return nullptr; }
  void reportError(const std::string& sentence) override { errors.push_back(sentence); }
  bool libraryBusy() const override { return busy; }
  void openLibraryReview(KBReview review) override { reviews.push_back(std::move(review)); }
  bool addAnswerToChat(const Uuid& chatID, const std::string& text) override {
    if (!selected || selected->id != chatID) return false;
    answers.emplace_back(chatID, text);
    return true;
  }
  bool openUrl(const std::string& url) override {
    urls.push_back(url);
    return true;
  }
  std::vector<RetrievalSource> librarySources() override { return {}; }
  std::vector<Workspace> sections() const override { return {}; }
  std::shared_ptr<KnowledgeBase> openStore(const Uuid&) const override { return nullptr; }
  std::optional<Conversation> chat(const Uuid& id) const override {
    return selected && selected->id == id ? selected : std::nullopt;
  }
  std::vector<TodoItem> todos() const override { return list; }
  void setTodos(std::vector<TodoItem> todos) override { list = std::move(todos); }
  bool canSaveTodos() const override { return true; }
  std::optional<QFuture<std::optional<JobError>>> saveTodos() override {
    return QtFuture::makeReadyFuture(std::optional<JobError>());
  }
  QCoro::Task<EmailDraft> draftEmail(Uuid, std::string instruction) override {
    co_return EmailDraft{"Roses", "Dear Ana, " + instruction};
  }
  QCoro::Task<ModelChoice> libraryModel() override { co_return ModelChoice{}; }
  std::shared_ptr<HybridPageSelector> selector(const Uuid&) override { return nullptr; }
  HideList hideList() const override { return {}; }
};

class AgentStateTest : public ::testing::Test {
 protected:
  FakeHost host;
  AgentState agent{host};
  std::shared_ptr<ScriptedProvider> scripted;

  void SetUp() override {
    Conversation chat = Conversation::started(false, false);
    chat.title = "Garden";
    chat.messages = {ChatMessage{Role::user, "Roses need water.", {}, {}}};
    host.selected = chat;
  }
  void answerWith(std::vector<ScriptedProvider::Reply> replies) {
    scripted = std::make_shared<ScriptedProvider>(true, std::move(replies));
    host.provider = scripted;
  }
  AgentRun& run() { return *agent.agentRun(); }
  bool waitForPhase(AgentPhase phase) {
    return waitUntil([&] { return agent.agentRun() && run().phase() == phase; });
  }
};

}  // namespace

TEST_F(AgentStateTest, ARunGoesFromGoalToAnswerThroughTheHostAlone) {
  answerWith({R"({"plan":["Add it.","Draft the mail."]})", R"({"tool":"add_todo","args":{"text":"Water roses"},"why":""})",
              R"({"tool":"draft_email","args":{"instruction":"ask about roses"},"why":""})", R"({"final":"Done both."})"});
  QSignalSpy replaced(&agent, &AgentState::agentRunChanged);
  agent.openAgent("Water the roses");
  EXPECT_EQ(replaced.count(), 1);
  EXPECT_TRUE(host.shown);
  ASSERT_TRUE(waitForPhase(AgentPhase::planReady));
  EXPECT_EQ(run().plan(), (std::vector<std::string>{"Add it.", "Draft the mail."}));
  agent.runAgentPlan();
  for (int step = 0; step < 2; ++step) {
    ASSERT_TRUE(waitUntil([&] { return run().pendingApproval().has_value(); })) << step;
    const std::optional<std::string> answered = run().pendingApproval();
    agent.answerAgentApproval(true);
    // The next step may ask before this wait first looks: it waits for the answered question to go.
    ASSERT_TRUE(waitUntil([&] { return run().pendingApproval() != answered || run().phase() == AgentPhase::finished; }));
  }
  ASSERT_TRUE(waitForPhase(AgentPhase::finished));
  ASSERT_EQ(host.list.size(), 1u);
  EXPECT_EQ(host.list.front().text, "Water roses");
  EXPECT_EQ(host.list.front().conversationID, host.selected->id);
  EXPECT_EQ(run().emailDrafts(), (std::vector<EmailDraft>{{"Roses", "Dear Ana, ask about roses"}}));

  // "Open in Mail" hands the draft's link to the host once the desktop names a mail program; the answer
  // goes to the run's chat and closes the sheet.
  TempDir dir;
  const ScopedEnv env[] = {{"XDG_CONFIG_HOME", (dir / "config").string()}, {"XDG_CONFIG_DIRS", (dir / "etc").string()},
                           {"XDG_DATA_HOME", (dir / "data").string()},     {"XDG_DATA_DIRS", (dir / "share").string()},
                           {"XDG_CURRENT_DESKTOP", ""}};
  EXPECT_FALSE(agent.openAgentDraft(0));
  EXPECT_TRUE(host.urls.empty());
  std::filesystem::create_directories(dir / "data" / "applications");
  writeText(dir / "data" / "applications" / "mail.desktop", "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail %u\n");
  std::filesystem::create_directories(dir / "config");
  writeText(dir / "config" / "mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=mail.desktop;\n");
  EXPECT_TRUE(agent.openAgentDraft(0));
  ASSERT_EQ(host.urls.size(), 1u);
  EXPECT_TRUE(host.urls.front().starts_with("mailto:?subject=Roses"));
  agent.addAgentAnswerToChat();
  EXPECT_EQ(host.answers, (std::vector<std::pair<Uuid, std::string>>{{host.selected->id, "Done both."}}));
  EXPECT_FALSE(host.shown);
  EXPECT_TRUE(host.errors.empty());
}

// What the state hands on, and what it refuses, through the host: the review of the run's proposals and
// the answer for a chat that is gone.
TEST_F(AgentStateTest, HandsItsResultsOnOnlyWhereTheyMayGo) {
  agent.openAgent("");
  run().bindTo(host.selected->id, true);
  run().setFinalText("An answer.");
  KBUpdateProposal proposal;
  proposal.changes.resize(3);
  run().setResults({}, {WikiProposal{Uuid::random(), "Home", proposal}});

  // A busy Library keeps the sheet and says why; an idle one gets the review as an instruction.
  host.busy = true;
  agent.reviewAgentWikiChanges();
  EXPECT_TRUE(host.shown);
  EXPECT_TRUE(host.reviews.empty());
  EXPECT_EQ(host.errors, std::vector<std::string>{std::string(AgentTexts::libraryBusy)});
  host.busy = false;
  agent.reviewAgentWikiChanges();
  EXPECT_FALSE(host.shown);
  ASSERT_EQ(host.reviews.size(), 1u);
  EXPECT_TRUE(host.reviews.front().isInstruction);
  EXPECT_TRUE(host.reviews.front().isPrivate);
  EXPECT_EQ(host.reviews.front().groups.size(), 1u);

  // The run's chat is gone: the answer goes nowhere and the sheet stays.
  host.shown = true;
  const Conversation gone = *host.selected;
  host.selected = Conversation::started(false, false);
  agent.addAgentAnswerToChat();
  EXPECT_TRUE(host.answers.empty());
  EXPECT_TRUE(host.shown);
  host.selected = gone;

  // Without a chat model the run stays at its goal with the sentence; nothing reaches the error line.
  agent.stopAgent();
  host.provider = nullptr;
  host.model.clear();
  agent.openAgent("Plan my week");
  ASSERT_TRUE(waitUntil([&] { return run().error().has_value(); }));
  EXPECT_EQ(run().error(), std::string(AgentTexts::chooseModelFirst));
  EXPECT_EQ(run().phase(), AgentPhase::enterGoal);
  EXPECT_EQ(host.errors.size(), 1u);
}

// The sheet's view follows the state it is given: the sheet's flag, the model's name and the run.
TEST_F(AgentStateTest, TheSheetsViewFollowsTheState) {
  AgentSheetView view;
  QSignalSpy shown(&view, &AgentSheetView::shownChanged);
  QSignalSpy named(&view, &AgentSheetView::modelNameChanged);
  QSignalSpy run(&view, &AgentSheetView::runChanged);
  view.setModel(&agent);
  EXPECT_EQ(view.model(), &agent);
  EXPECT_EQ(view.planningLine(), "Making a plan with m1\u2026");
  agent.openAgent("");
  EXPECT_TRUE(view.shown());
  EXPECT_EQ(view.run(), agent.agentRun());
  const int runs = run.count();
  emit agent.shownChanged();
  emit agent.modelNameChanged();
  EXPECT_EQ(shown.count(), 2);
  EXPECT_EQ(named.count(), 2);
  EXPECT_EQ(run.count(), runs);
  view.close();
  EXPECT_FALSE(host.shown);
  EXPECT_EQ(agent.agentRun()->phase(), AgentPhase::stopped);

  view.setModel(nullptr);
  EXPECT_EQ(view.run(), nullptr);
  EXPECT_FALSE(view.shown());
  EXPECT_EQ(view.planningLine(), "");
}

// The log's rows under the model tester: a run's lines appear one insert at a time, and another run (or
// none) resets them.
TEST(AgentLogRows, ShowOneRunsLinesAndFollowItsNewOnes) {
  AgentLogRows rows;
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  AgentRun first("Goal");
  first.append({AgentLogKind::note, "Plan ready."});
  rows.show(&first);
  ASSERT_EQ(rows.rowCount(), 1);
  QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
  first.append({AgentLogKind::step, "Step 1: List your to-dos"});
  first.append({AgentLogKind::problem, "It failed."});
  EXPECT_EQ(inserted.count(), 2);
  struct Case {
    int row;
    AgentLogRows::Kind kind;
    QString line;
  };
  const Case cases[] = {
      {0, AgentLogRows::Note, "Plan ready."},
      {1, AgentLogRows::Step, "Step 1: List your to-dos"},
      {2, AgentLogRows::Problem, "It failed."},
  };
  ASSERT_EQ(rows.rowCount(), 3);
  for (const Case& c : cases) {
    const QModelIndex at = rows.index(c.row);
    EXPECT_EQ(at.data(AgentLogRows::KindRole).toInt(), c.kind) << c.row;
    EXPECT_EQ(at.data(AgentLogRows::TextRole).toString(), c.line) << c.row;
    EXPECT_EQ(at.data(AgentLogRows::IdRole), toQml(first.log()[static_cast<std::size_t>(c.row)].id)) << c.row;
  }
  EXPECT_NE(rows.index(0).data(AgentLogRows::IdRole), rows.index(1).data(AgentLogRows::IdRole));

  // Another run replaces the rows, and the old run's late lines stay out.
  AgentRun second("Other");
  rows.show(&second);
  EXPECT_EQ(rows.rowCount(), 0);
  first.append({AgentLogKind::note, "Late line of the old run."});
  EXPECT_EQ(rows.rowCount(), 0);
  second.append({AgentLogKind::result, "Found."});
  ASSERT_EQ(rows.rowCount(), 1);
  EXPECT_EQ(rows.index(0).data(AgentLogRows::KindRole).toInt(), AgentLogRows::Result);
  rows.show(nullptr);
  EXPECT_EQ(rows.rowCount(), 0);
}

}  // namespace agent_state_tests
