/*
 * Drives the agent feature of the app model from a goal through planning, approval and steps to a
 * final answer, with a scripted provider in place of a real model. The fixture puts one chat in
 * the model and selects it; a test then queues replies with answerWith, opens a run and lets the
 * run consume those replies in order. Planning takes the first reply, and later ones are tool
 * calls or the final text. Runs advance asynchronously, so the tests wait for a phase, an approval
 * or an error before they check the log, the to-dos, the clipboard or the chats.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "Agent/AgentError.hpp"
#include "Agent/AgentTexts.hpp"
#include "App/App.hpp"
#include "AppModel/AppModel.hpp"
#include "ChatModelFixture.hpp"
#include "Records/KeychainStore.hpp"
#include "Sending/SendRules.hpp"
#include "core/Retrieval/ScriptedProvider.hpp"
#include "Agent/AgentSheets.hpp"

namespace agent_run_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;

namespace {

// The two entries are what run().plan() holds once planning has read this reply.
constexpr const char* kPlan = R"({"plan":["See the to-dos.","Add one."]})";

// Builds one tool-call reply. args goes in as raw JSON, while tool and why are put between quotes
// without escaping, so neither may contain a quote or a backslash. With list_todos, {} and To see.
// the result is {"tool":"list_todos","args":{},"why":"To see."}.
std::string toolCall(const std::string& tool, const std::string& args, const std::string& why) {
  return R"({"tool":")" + tool + R"(","args":)" + args + R"(,"why":")" + why + R"("})";
}

class AgentRunTest : public ChatModelTest {
 protected:
  // Empty until answerWith runs; kept so that a test can count and read the requests that reached
  // the provider.
  std::shared_ptr<ScriptedProvider> scripted;
  // The test's own copy of the record. A change to it, such as a new sensitivity, counts only
  // after setConversations is called again.
  Conversation chat;
  AgentState& agent() { return top().agent(); }

  void SetUp() override {
    chat = chatWith({user("Roses need water.")}, "Garden");
    model->chats().setConversations({chat});
    model->setSelectedID(chat.id);
    calendar().setTodoStore(std::make_shared<TodoStore>(dir / "data", SecretBox(SecretBox::generateKey())));
  }

  // Every model of the test answers with `replies` in turn, from a provider that runs here or not.
  void answerWith(bool local, std::vector<ScriptedProvider::Reply> replies) {
    scripted = std::make_shared<ScriptedProvider>(local, std::move(replies));
    providerFactory = forwardingFactory(scripted);
    // Both provider kinds get a model name, so a test can switch between local and cloud with
    // setProviderKind alone.
    models().setModelNames({{"ollama", "m1"}, {"anthropic", "c1"}});
    models().setLocalModels({"m1"});  // the local server said so
  }

  // Dereferences without a check, so openAgent or an agent message must have created a run first.
  // waitForPhase tests the pointer itself; waitForApproval and log do not.
  AgentRun& run() { return *agent().agentRun(); }
  bool waitForPhase(AgentPhase phase) {
    return waitUntil([&] { return agent().agentRun() && run().phase() == phase; });
  }
  bool waitForApproval() { return waitUntil([&] { return run().pendingApproval().has_value(); }); }
  // Reduces each line to its kind and text, so that a whole log can be compared with a literal
  // list.
  std::vector<AgentLogEntry> log() {
    std::vector<AgentLogEntry> lines;
    for (const AgentLogLine& line : run().log()) lines.push_back({line.kind, line.text});
    return lines;
  }
};

}  // namespace

// Each case takes away one thing a start needs and expects its own sentence, the phase the run
// rests in and whether the model's error notice is raised too. Only the Private chat case ends in
// stopped; the others stay in enterGoal, where planning can be started again.
TEST_F(AgentRunTest, RefusesToPlanWithoutWhatTheRunNeeds) {
  Conversation privateChat = chatWith({user("secret")}, "Diary");
  privateChat.sensitivity = Sensitivity::sensitive;
  struct Case {
    const char* name;
    ProviderKind kind;
    bool hasKey;
    bool hasModel;
    bool hideListFailed;
    bool privateChat;
    std::string error;
    AgentPhase phase;
    bool banner;
  };
  const std::string chooseModel(AgentTexts::chooseModelFirst);
  const std::string hideList(SendRules::hideListUnreadableSentence);
  const std::vector<Case> cases{
      {"cloud without a key", ProviderKind::anthropic, false, true, false, false, chooseModel, AgentPhase::enterGoal, false},
      {"no model", ProviderKind::ollama, false, false, false, false, chooseModel, AgentPhase::enterGoal, false},
      {"cloud while the hide list is unreadable", ProviderKind::anthropic, true, true, true, false, hideList,
       AgentPhase::enterGoal, true},
      {"cloud for a Private chat", ProviderKind::anthropic, true, true, false, true,
       AgentError(AgentError::Case::privateChatNeedsLocalModel).what(), AgentPhase::stopped, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new keychain and model for each case, so a key stored for one case cannot satisfy the
    // next.
    memory = std::make_shared<InMemoryKeychain>();
    if (c.hasKey) KeychainStore("test.service", memory).set("key", KeychainStore::apiKeyAccount(rawValue(c.kind)));
    model = makeModel();
    model->chats().setConversations({chat, privateChat});
    model->setSelectedID(c.privateChat ? privateChat.id : chat.id);
    answerWith(false, {kPlan});
    // Has to follow answerWith, which fills in the model names and would undo the clearing.
    if (!c.hasModel) models().setModelNames({});
    models().setProviderKind(c.kind);
    guard().setHideListFailed(c.hideListFailed);

    agent().openAgent(std::string("Water the roses"));
    ASSERT_TRUE(waitUntil([&] { return run().error().has_value(); }));
    EXPECT_EQ(run().error(), c.error);
    EXPECT_TRUE(waitForPhase(c.phase));
    EXPECT_EQ(model->notices().error().has_value(), c.banner);
    // No request and no log line: the refusal comes before anything is sent to the provider.
    EXPECT_TRUE(scripted->requests().empty());
    EXPECT_TRUE(run().log().empty());
  }
  // A refused start can be tried again once the reason is gone; the error then clears.
  agent().stopAgent();
  // The last case left the Private chat selected, which would be refused for a cloud model
  // whatever the hide list says.
  model->setSelectedID(chat.id);
  answerWith(false, {kPlan});
  models().setProviderKind(ProviderKind::anthropic);
  guard().setHideListFailed(true);
  agent().openAgent(std::string("Water the roses"));
  ASSERT_TRUE(waitUntil([&] { return run().error().has_value(); }));
  guard().setHideListFailed(false);
  models().setProviderKind(ProviderKind::ollama);
  // Starts planning on the run that was refused, without opening another; its goal is still there
  // from openAgent.
  agent().startAgentPlanning();
  EXPECT_TRUE(waitForPhase(AgentPhase::planReady));
  EXPECT_EQ(run().error(), std::nullopt);
}

TEST_F(AgentRunTest, AnAgentMessageOpensTheRunThatIsNotOver) {
  answerWith(true, {kPlan});
  struct Case {
    const char* message;
    std::string goal;
    AgentPhase phase;
    bool newRun;
  };
  const std::vector<Case> cases{
      {"/agent", "", AgentPhase::enterGoal, true},
      {"@agent   \n ", "", AgentPhase::enterGoal, true},  // the unfinished run stays
      {"/agent Water the roses", "", AgentPhase::enterGoal, false},
  };
  AgentRun* first = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Closed before each message, so that isUp below proves the message itself brought the sheet
    // up.
    model->sheets().close(AgentSheets::agent);
    EXPECT_TRUE(model->sending().send(c.message));
    EXPECT_TRUE(model->sheets().isUp(AgentSheets::agent));
    if (!first) first = agent().agentRun();
    EXPECT_EQ(agent().agentRun(), first);
    // Stays empty even for the third message: its goal is not copied into the unfinished run.
    EXPECT_EQ(run().goal(), c.goal);
    EXPECT_EQ(run().phase(), c.phase);
  }
  // A run that is over is replaced; a goal that is not blank is planned at once.
  agent().stopAgent();
  EXPECT_TRUE(model->sending().send("/agent Water the roses"));
  EXPECT_NE(agent().agentRun(), first);
  EXPECT_EQ(run().goal(), "Water the roses");
  EXPECT_TRUE(waitForPhase(AgentPhase::planReady));
  EXPECT_EQ(run().plan(), (std::vector<std::string>{"See the to-dos.", "Add one."}));
  // While it waits for the go-ahead, another message shows it unchanged.
  AgentRun* ready = agent().agentRun();
  model->sheets().close(AgentSheets::agent);
  EXPECT_TRUE(model->sending().send("/agent Something else"));
  EXPECT_EQ(agent().agentRun(), ready);
  EXPECT_EQ(run().goal(), "Water the roses");
  // The one request is the planning of the second run; the message sent while the plan waited cost
  // no further call.
  EXPECT_EQ(scripted->requests().size(), 1u);
}

TEST_F(AgentRunTest, ARunMovesThroughItsPhasesAndLogsEachStep) {
  // Listing to-dos runs without asking, while adding one waits for approval, so the script reaches
  // both kinds of step before the final text ends the run.
  answerWith(true, {kPlan, toolCall("list_todos", "{}", "To see."),
                    toolCall("add_todo", R"({"text":"Water roses"})", "Asked."), R"({"final":"Added it."})"});
  // The blank goal holds the run in enterGoal, so the signal can be connected before the first
  // phase change.
  agent().openAgent(std::string(""));
  std::vector<AgentPhase> seen;
  QObject::connect(&run(), &AgentRun::phaseChanged, [&] { seen.push_back(run().phase()); });
  run().setGoal("  Water the roses\n");
  agent().startAgentPlanning();
  agent().startAgentPlanning();  // a second press starts nothing more
  ASSERT_TRUE(waitForPhase(AgentPhase::planReady));
  agent().runAgentPlan();
  ASSERT_TRUE(waitForApproval());
  EXPECT_EQ(run().pendingApproval(), "Add to your to-do list: \u201CWater roses\u201D");
  agent().answerAgentApproval(true);
  ASSERT_TRUE(waitForPhase(AgentPhase::finished));
  EXPECT_EQ(run().pendingApproval(), std::nullopt);
  EXPECT_EQ(run().finalText(), "Added it.");
  // Waiting for approval is not a phase of its own: the run stays in running until the final text.
  // The single planning entry also shows that the second press did nothing.
  EXPECT_EQ(seen, (std::vector<AgentPhase>{AgentPhase::planning, AgentPhase::planReady, AgentPhase::running,
                                           AgentPhase::finished}));
  EXPECT_EQ(log(), (std::vector<AgentLogEntry>{
                       {AgentLogKind::note, "Plan ready. Nothing has happened yet."},
                       {AgentLogKind::step, "Step 1: List your to-dos\nTo see."},
                       {AgentLogKind::result, "The to-do list is empty."},
                       {AgentLogKind::step, "Step 2: Add a to-do \u2014 text: Water roses\nAsked."},
                       {AgentLogKind::approval, "Add to your to-do list: \u201CWater roses\u201D"},
                       {AgentLogKind::note, "You approved it."},
                       {AgentLogKind::result, "Added to the to-do list."},
                   }));
  EXPECT_EQ(calendar().todos().front().text, "Water roses");
  // The goal went to the model trimmed; the run keeps it as written.
  EXPECT_NE(scripted->requests()[0].messages[1].content.find("Water the roses"), std::string::npos);
  EXPECT_EQ(run().goal(), "  Water the roses\n");
  // Stop after the end leaves the run finished and its answer usable.
  agent().stopAgent();
  EXPECT_EQ(run().phase(), AgentPhase::finished);
}

TEST_F(AgentRunTest, EachAnswerIsDeliveredOnceAndStopDeclinesTheWaitingStep) {
  answerWith(true, {kPlan, toolCall("add_todo", R"({"text":"One"})", ""), toolCall("add_todo", R"({"text":"Two"})", "")});
  agent().openAgent(std::string("Add two to-dos"));
  ASSERT_TRUE(waitForPhase(AgentPhase::planReady));
  agent().runAgentPlan();
  agent().runAgentPlan();
  ASSERT_TRUE(waitForApproval());
  // A double press approves the first step only; the second still waits for its own answer.
  agent().answerAgentApproval(true);
  // Comes before the second step has asked anything. If this answer were kept for later, it would
  // approve Two without the user having seen it.
  agent().answerAgentApproval(true);
  ASSERT_TRUE(waitUntil([&] { return run().pendingApproval() == "Add to your to-do list: \u201CTwo\u201D"; }));
  EXPECT_EQ(log().back(), (AgentLogEntry{AgentLogKind::approval, "Add to your to-do list: \u201CTwo\u201D"}));
  // Gives a wrongly kept answer time to arrive; without this wait the next check could pass too
  // early.
  settle();
  EXPECT_TRUE(run().pendingApproval().has_value());

  agent().stopAgent();
  EXPECT_EQ(run().phase(), AgentPhase::stopped);
  // The phase changes at once in stopAgent, but the declined step and the closing log line arrive
  // later, so they are waited for.
  ASSERT_TRUE(waitUntil([&] { return !run().pendingApproval() && log().back().text == "Stopped."; }));
  const auto lines = log();
  EXPECT_EQ(lines[lines.size() - 2], (AgentLogEntry{AgentLogKind::note, "You declined it."}));
  EXPECT_EQ(run().phase(), AgentPhase::stopped);
  ASSERT_EQ(calendar().todos().size(), 1u);
  EXPECT_EQ(calendar().todos().front().text, "One");
  // Answers after the end find nothing to deliver.
  agent().answerAgentApproval(true);
  agent().runAgentPlan();
  EXPECT_EQ(run().phase(), AgentPhase::stopped);
}

TEST_F(AgentRunTest, ResultsGoToTheRunsChatAndItsReviewKeepsThePrivateMark) {
  // A Private chat is refused for a cloud model, so the provider below answers as a local one.
  chat.sensitivity = Sensitivity::sensitive;
  const Conversation other = chatWith({user("Taxes.")}, "Taxes");
  model->chats().setConversations({chat, other});
  // Drafting an e-mail takes two replies: the tool call, then a second one with the subject and
  // body. The fourth reply ends the run.
  answerWith(true, {kPlan, toolCall("draft_email", R"({"instruction":"Ask Ana about roses"})", ""),
                    R"({"subject":"Roses","body":"Dear Ana,\nsee https://x.example/r?utm_source=a&id=1"})",
                    R"({"final":"Drafted."})"});
  agent().openAgent(std::string("Write to Ana"));
  ASSERT_TRUE(waitForPhase(AgentPhase::planReady));
  agent().runAgentPlan();
  ASSERT_TRUE(waitForApproval());
  agent().answerAgentApproval(true);
  ASSERT_TRUE(waitForPhase(AgentPhase::finished));
  ASSERT_EQ(run().emailDrafts().size(), 1u);

  agent().copyAgentDraft(0);
  // The subject, a blank line and the body are joined, and the link loses its utm_source parameter
  // but keeps id=1.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Roses\n\nDear Ana,\nsee https://x.example/r?id=1");

  // The user moved to another chat meanwhile: the answer still goes to the run's own chat.
  model->setSelectedID(other.id);
  agent().addAgentAnswerToChat();
  EXPECT_FALSE(model->sheets().isUp(AgentSheets::agent));
  const Conversation* runChat = model->chats().chatInMemory(chat.id);
  ASSERT_NE(runChat, nullptr);
  ASSERT_EQ(runChat->messages.size(), 2u);
  EXPECT_EQ(runChat->messages.back().content, "Drafted.");
  EXPECT_EQ(runChat->messages.back().role, Role::assistant);
  EXPECT_EQ(model->chats().chatInMemory(other.id)->messages.size(), 1u);

  // A run's proposals open as an instruction review, Private like the run's chat; never over a job.
  KBUpdateProposal proposal;
  proposal.changes.resize(2);
  // Puts two proposals straight into the finished run, so no script has to produce them; each
  // becomes one group of the review.
  run().setResults({}, {WikiProposal{Uuid::random(), "Home", proposal}, WikiProposal{Uuid::random(), "Work", proposal}});
  // While a library job is working, the review is refused with a notice and the sheet stays up, so
  // the same call can succeed once the job is idle.
  library().setKbJob(KBJobState::working());
  model->sheets().open(AgentSheets::agent);
  agent().reviewAgentWikiChanges();
  EXPECT_TRUE(model->sheets().isUp(AgentSheets::agent));
  EXPECT_EQ(model->notices().error(), std::string(AgentTexts::libraryBusy));
  library().setKbJob(KBJobState::idle());
  // The review title takes the first 40 characters of the goal, so 45 letters show the cut.
  run().setGoal(std::string(45, 'g'));
  agent().reviewAgentWikiChanges();
  EXPECT_FALSE(model->sheets().isUp(AgentSheets::agent));
  const KBReview* review = library().kbJob().reviewOrNull();
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(review->conversationTitle, "Agent run: " + std::string(40, 'g'));
  EXPECT_EQ(review->groups.size(), 2u);
  EXPECT_TRUE(review->isInstruction);
  // The selected chat is the Taxes one, which was not marked, so the mark must come from the run's
  // own chat.
  EXPECT_TRUE(review->isPrivate);
}

}  // namespace agent_run_tests
