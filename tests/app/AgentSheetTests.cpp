// The agent sheet in the real main window, worked with the keyboard: a goal becomes a plan, Run starts it,
// Return approves the step that waits, the results show, and Escape stops a run, then closes the sheet.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include <atomic>
#include <map>
#include <thread>

#include "MainWindowFixture.hpp"
#include "support/DesktopEnv.hpp"
#include "support/FileText.hpp"
#include "core/Retrieval/ScriptedProvider.hpp"
#include "Agent/AgentSheets.hpp"

namespace agent_sheet_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  writeText(file, text);
}

// Answers from a shared scripted provider once released; a stop ends a held request with no answer.
class HeldProvider final : public LLMProvider {
 public:
  HeldProvider(std::shared_ptr<ScriptedProvider> target, std::shared_ptr<std::atomic<bool>> released)
      : target_(std::move(target)), released_(std::move(released)) {}
  std::string id() const override { return target_->id(); }
  std::string displayName() const override { return target_->displayName(); }
  bool isLocal() const override { return true; }
  void stream(const ChatRequest& request, const TextSink& onText, std::stop_token stop) const override {
    while (!*released_) {
      if (stop.stop_requested()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    target_->stream(request, onText, stop);
  }
  void verifyPrivate(const std::string&, std::stop_token) const override {}

 private:
  std::shared_ptr<ScriptedProvider> target_;
  std::shared_ptr<std::atomic<bool>> released_;
};

// The parts of the sheet a phase may show.
const char* const kParts[] = {"agentGoalField", "agentMakePlan", "agentGoalLine", "agentPlanningLine",
                              "agentPlanBox",   "agentRun",      "agentLog",      "agentApproval",
                              "agentError",     "agentResultBox", "agentDone"};

class AgentSheetTest : public MainWindowTest {
 protected:
  std::shared_ptr<ScriptedProvider> scripted;
  std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(true);

  void SetUp() override {
    MainWindowTest::SetUp();
    const Conversation chat = [] {
      Conversation c = Conversation::started(false, false);
      c.title = "Garden";
      c.messages = {ChatMessage{Role::user, "Roses need water.", {}, {}}};
      return c;
    }();
    model->chats().setConversations({chat});
    model->setSelectedID(chat.id);
    models().setModelNames({{"ollama", "m1"}});
    models().setLocalModels({"m1"});  // the local server said so
  }

  void answerWith(std::vector<ScriptedProvider::Reply> replies) {
    scripted = std::make_shared<ScriptedProvider>(true, std::move(replies));
    providerFactory = [this](ProviderKind, const std::optional<std::string>&) -> std::unique_ptr<LLMProvider> {
      return std::make_unique<HeldProvider>(scripted, released);
    };
  }

  // The sheet's parts are made once with the window; each is looked up once, as the search is slow.
  std::map<std::string, QQuickItem*> parts;
  QQuickItem* part(const char* name) {
    QQuickItem*& found = parts[name];
    if (!found) found = qobject_cast<QQuickItem*>(findIn(window, QString::fromUtf8(name)));
    return found;
  }
  bool showing(const char* name) {
    QQuickItem* found = part(name);
    return found && found->isVisible();
  }
  // The parts shown now, in kParts order.
  std::vector<std::string> shownParts() {
    settle();
    std::vector<std::string> shown;
    for (const char* name : kParts)
      if (showing(name)) shown.emplace_back(name);
    return shown;
  }
  QString textOf(const char* name) { return part(name)->property("text").toString(); }
  bool focused(const char* name) { return part(name) && part(name)->hasActiveFocus(); }
  QObject* sheet() { return find("agentSheet"); }
  void type(const std::string& text) {
    for (const char c : text) QTest::keyClick(window, c);
  }
  bool phaseIs(AgentPhase phase) { return app->agent().agentRun() && app->agent().agentRun()->phase() == phase; }
};

}  // namespace

TEST_F(AgentSheetTest, AGoalBecomesAPlanARunAnApprovalAndAResultByKeyboard) {
  answerWith({R"({"plan":["Add the to-do."]})", R"({"tool":"list_todos","args":{},"why":""})",
              R"({"tool":"add_todo","args":{"text":"Water roses"},"why":"Asked."})", R"({"final":"Added it."})"});
  model->openAgent(std::string(""));
  ASSERT_TRUE(waitFor([&] { return sheet()->property("opened").toBool(); }));
  EXPECT_EQ(shownParts(), (std::vector<std::string>{"agentGoalField", "agentMakePlan"}));
  ASSERT_TRUE(waitFor([&] { return focused("agentGoalField"); }));
  EXPECT_EQ(textOf("agentHeaderButton"), "Close");

  // Spaces only keep "Make a plan" disabled.
  type("  ");
  EXPECT_FALSE(part("agentMakePlan")->isEnabled());
  type("Water the roses");
  EXPECT_EQ(app->agent().agentRun()->goal(), "  Water the roses");
  EXPECT_TRUE(part("agentMakePlan")->isEnabled());
  key(Qt::Key_Tab);
  ASSERT_TRUE(focused("agentMakePlan"));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return phaseIs(AgentPhase::planReady); }));
  EXPECT_EQ(shownParts(),
            (std::vector<std::string>{"agentGoalLine", "agentPlanBox", "agentRun", "agentLog"}));
  EXPECT_EQ(textOf("agentGoalLine"), "Goal:   Water the roses");
  // The log's rows show their lines.
  const auto* note = qobject_cast<QQuickItem*>(findIn(window, QStringLiteral("agentLogNote")));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->property("text").toString(), "Plan ready. Nothing has happened yet.");
  EXPECT_EQ(textOf("agentHeaderButton"), "Stop");
  ASSERT_TRUE(waitFor([&] { return focused("agentRun"); }));

  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return showing("agentApproval"); }));
  EXPECT_EQ(shownParts(), (std::vector<std::string>{"agentGoalLine", "agentPlanBox", "agentLog", "agentApproval"}));
  EXPECT_EQ(textOf("agentApprovalSentence"), "Add to your to-do list: \u201CWater roses\u201D");
  ASSERT_TRUE(waitFor([&] { return focused("agentApprove"); }));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return phaseIs(AgentPhase::finished); }));
  EXPECT_EQ(shownParts(), (std::vector<std::string>{"agentGoalLine", "agentPlanBox", "agentLog", "agentResultBox",
                                                    "agentDone"}));
  EXPECT_EQ(textOf("agentResult"), "Added it.");
  EXPECT_EQ(textOf("agentHeaderButton"), "Close");
  EXPECT_TRUE(showing("agentAddToChat"));
  EXPECT_FALSE(showing("agentReview"));
  // The log keeps its lines, and its box has not followed them down.
  QQuickItem* logBox = part("agentLog");
  EXPECT_EQ(logBox->property("count").toInt(), 7);
  EXPECT_EQ(logBox->property("contentY").toReal(), logBox->property("originY").toReal());

  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !sheet()->property("visible").toBool(); }));
  EXPECT_FALSE(model->sheets().isUp(AgentSheets::agent));
  EXPECT_TRUE(phaseIs(AgentPhase::finished));
}

TEST_F(AgentSheetTest, EscapeStopsAPlanningRunThenClosesTheSheet) {
  answerWith({R"({"plan":["Never used."]})"});
  released->store(false);
  model->openAgent(std::string("Water the roses"));
  ASSERT_TRUE(waitFor([&] { return sheet()->property("opened").toBool() && phaseIs(AgentPhase::planning); }));
  EXPECT_EQ(shownParts(), (std::vector<std::string>{"agentGoalLine", "agentPlanningLine"}));
  EXPECT_EQ(textOf("agentPlanningLine"), "Making a plan with m1\u2026");

  key(Qt::Key_Escape);
  EXPECT_TRUE(phaseIs(AgentPhase::stopped));
  EXPECT_TRUE(sheet()->property("visible").toBool());
  // The stopped request comes back without a plan, and that is the reason shown.
  ASSERT_TRUE(waitFor([&] { return showing("agentError"); }));
  EXPECT_EQ(shownParts(), (std::vector<std::string>{"agentGoalLine", "agentError", "agentDone"}));
  EXPECT_EQ(textOf("agentHeaderButton"), "Close");
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !sheet()->property("visible").toBool(); }));
  EXPECT_FALSE(model->sheets().isUp(AgentSheets::agent));

  // The next opening starts a new run; with no run at all the sheet says so.
  model->openAgent(std::string(""));
  ASSERT_TRUE(waitFor([&] { return phaseIs(AgentPhase::enterGoal); }));
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !model->sheets().isUp(AgentSheets::agent); }));
  EXPECT_TRUE(phaseIs(AgentPhase::stopped));
}

// A run that ends in an answer and an e-mail draft, at the default size and the smallest: the sheet stays
// inside the window, and Tab reaches every control of the approval and of the results, each scrolled into
// sight.
TEST_F(AgentSheetTest, EveryControlOfTheSheetIsInTheWindowAndReachedByTabAtBothSizes) {
  for (const QSize size : {QSize(1100, 720), QSize(900, 580)}) {
    SCOPED_TRACE(size.width());
    resizeTo(size.width(), size.height());
    answerWith({R"({"plan":["Read the list.","Draft the mail.","Answer."]})",
                R"({"tool":"list_todos","args":{},"why":"To see what is open."})",
                R"({"tool":"draft_email","args":{"instruction":"Ask Ana about roses"},"why":"Asked."})",
                R"({"subject":"Roses","body":"Dear Ana,\nhow are the roses?\nBest,\nMe"})",
                R"({"final":"Drafted a mail to Ana and listed the open to-dos, which are none at all yet."})"});
    model->openAgent(std::string("Write to Ana about the roses"));
    ASSERT_TRUE(waitFor([&] { return phaseIs(AgentPhase::planReady) && focused("agentRun"); }));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return showing("agentApproval") && focused("agentApprove"); }));
    settle();
    EXPECT_TRUE(inSight(part("agentApprove")));
    const TabRound asking = tabRound(sheet());
    EXPECT_TRUE(asking.outOfSight.isEmpty()) << asking.outOfSight.join(", ").toStdString();
    EXPECT_TRUE(asking.unreached.isEmpty()) << asking.unreached.join(", ").toStdString();
    EXPECT_TRUE(asking.reached.contains("agentDecline"));

    app->agent().answerAgentApproval(true);
    ASSERT_TRUE(waitFor([&] { return phaseIs(AgentPhase::finished); }));
    settle();
    auto* frame = sheet()->property("contentItem").value<QQuickItem*>()->parentItem();
    EXPECT_TRUE(QRectF(0, 0, window->width(), window->height())
                    .contains(frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()))));
    const TabRound done = tabRound(sheet());
    EXPECT_TRUE(done.outOfSight.isEmpty()) << done.outOfSight.join(", ").toStdString();
    EXPECT_TRUE(done.unreached.isEmpty()) << done.unreached.join(", ").toStdString();
    for (const char* name : {"agentAddToChat", "agentDone", "agentOpenInMail", "agentCopyDraft"})
      EXPECT_TRUE(done.reached.contains(name)) << name;
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !sheet()->property("visible").toBool(); }));
    parts.clear();
  }
}

// While the model decides the next step the sheet says so, and the log's step lines name what the step
// does in the app's words.
TEST_F(AgentSheetTest, TheSheetShowsWorkWhileTheModelDecidesAStep) {
  answerWith({R"({"plan":["Look at the to-dos."]})", R"({"tool":"list_todos","args":{},"why":""})",
              R"({"final":"None open."})"});
  model->openAgent(std::string("What is open?"));
  ASSERT_TRUE(waitFor([&] { return phaseIs(AgentPhase::planReady) && focused("agentRun"); }));
  released->store(false);
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return showing("agentWorking"); }));
  EXPECT_EQ(textOf("agentWorkingLine"), "Deciding the next step with m1\u2026");
  released->store(true);
  ASSERT_TRUE(waitFor([&] { return phaseIs(AgentPhase::finished); }));
  settle();
  EXPECT_FALSE(showing("agentWorking"));
  const auto* step = qobject_cast<QQuickItem*>(findIn(window, QStringLiteral("agentLogStep")));
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->property("text").toString(), "Step 1: List your to-dos");
}

// "Open in Mail" hands the draft to the mail program the desktop names for mailto links, and says so when
// there is none instead of doing nothing.
TEST_F(AgentSheetTest, OpenInMailSaysWhenNoMailProgramIsSetUp) {
  const fs::path config = dir / "config";
  const fs::path data = dir / "xdg-data";
  const ScopedEnv env[] = {{"XDG_CONFIG_HOME", config.string()}, {"XDG_CONFIG_DIRS", (dir / "etc").string()},
                           {"XDG_DATA_HOME", data.string()},     {"XDG_DATA_DIRS", (dir / "share").string()},
                           {"XDG_CURRENT_DESKTOP", ""}};
  answerWith({R"({"plan":["Draft it."]})", R"({"tool":"draft_email","args":{"instruction":"Ask Ana"},"why":""})",
              R"({"subject":"Roses","body":"Dear Ana"})", R"({"final":"Drafted."})"});
  model->openAgent(std::string("Write to Ana"));
  ASSERT_TRUE(waitFor([&] { return phaseIs(AgentPhase::planReady) && focused("agentRun"); }));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return focused("agentApprove"); }));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return phaseIs(AgentPhase::finished); }));
  settle();

  QMetaObject::invokeMethod(part("agentOpenInMail"), "clicked");
  ASSERT_TRUE(waitFor([&] { return showing("agentMailProblem"); }));
  EXPECT_EQ(textOf("agentMailProblem"),
            "No mail program is set up on this computer. Press Copy and paste the draft into a new message.");
  EXPECT_TRUE(openedUrls.empty());

  writeFile(data / "applications" / "mail.desktop", "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail %u\n");
  writeFile(config / "mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=mail.desktop;\n");
  QMetaObject::invokeMethod(part("agentOpenInMail"), "clicked");
  ASSERT_EQ(openedUrls.size(), 1u);
  EXPECT_TRUE(openedUrls.front().starts_with("mailto:?subject=Roses"));
  settle();
  EXPECT_FALSE(showing("agentMailProblem"));
}

}  // namespace agent_sheet_tests
