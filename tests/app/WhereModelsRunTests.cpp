// Every piece of work that sends a chat's text to a local-server model judges that model, the one it sends
// to, by what the server said of it: a model the server forwards elsewhere, or one it has not shown to run
// here, gets the care of a cloud model (masking, review, the kill switch) on every path. Driven against a
// loopback model server, checking what reaches it.
#include <gtest/gtest.h>

#include <QCoroTask>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Agent/AgentToolbox.hpp"
#include "App/App.hpp"
#include "ChatModelFixture.hpp"
#include "LoopbackModelServer.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/Workspace.hpp"
#include "Models/OllamaProvider.hpp"
#include "Platform/NetworkGate.hpp"

namespace where_models_run_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Telling = LoopbackModelServer::Telling;

const char* nameOf(Telling telling) {
  switch (telling) {
    case Telling::details: return "details name the host";
    case Telling::failedDetails: return "details fail, the list names the host";
    case Telling::neverAsked: return "never asked before the work";
    case Telling::down: return "not answering where models run";
  }
  return "";
}

class WhereModelsRunTest : public ChatModelTest {
 protected:
  Conversation chat;

  // A model that asks `server` where its models run (or a server that is not there, for `down`) and sends
  // its requests to `server`, with the Library section "Cooking" and a chat that holds an e-mail address.
  // `work` is the model the work sends to; the other model choice is the one that runs here.
  void arrange(const LoopbackModelServer& server, Telling telling, bool libraryWork) {
    const std::string url = server.http.baseURL();
    providerFactory = server.factory();
    model = makeModel(telling == Telling::down ? std::string("http://127.0.0.1:9") : url);
    if (telling == Telling::details || telling == Telling::failedDetails) {
      QCoro::waitFor(models().refreshOllama());
      ASSERT_TRUE(models().ollamaRunning());
    }
    models().setProviderKind(ProviderKind::ollama);
    library().setKbProviderKind(ProviderKind::ollama);
    models().setModelNames({{"ollama", libraryWork ? kHere : kElsewhere}});
    library().setKbModelNames({{"ollama", libraryWork ? kElsewhere : kHere}});
    HideList patternsOnly;
    patternsOnly.findNames = false;
    guard().setHideList(patternsOnly);

    const fs::path folder = dir / "Cooking";
    fs::create_directories(folder);
    std::ofstream(folder / "roses.md") << "# Roses\nRoses need water in spring.\n";
    Workspace section;
    section.id = Uuid::random();
    section.name = "Cooking";
    library().setWorkspaces({section});
    library().setKbs({{section.id, std::make_shared<KnowledgeBase>(folder)}});

    chat = chatWith({user("Write to " + kEmail + " about the roses in spring."), assistant("Sure.")}, "Roses");
    model->chats().setConversations({chat});
    model->setSelectedID(chat.id);
  }
};

// One piece of work that sends the chat's or the user's text to a model, run until it has ended.
struct Path {
  const char* name;
  bool libraryWork;  // sent to the Library's model; else to the chat's
  bool reaches;      // with the internet let through, a masked request reaches the server
  std::function<void(WhereModelsRunTest&, AppModel&, const Conversation&)> run;
};

std::vector<Path> paths() {
  return {
      {"to-do extraction", true, true,
       [](WhereModelsRunTest& t, AppModel&, const Conversation&) {
         t.calendar().extractTodos();
         EXPECT_TRUE(waitUntil([&] { return !t.calendar().todoBusy(); }, 10s));
       }},
      {"date extraction", true, true,
       [](WhereModelsRunTest& t, AppModel&, const Conversation&) {
         t.calendar().extractEvents();
         EXPECT_TRUE(waitUntil([&] { return !t.calendar().todoBusy(); }, 10s));
       }},
      {"Save to Library", true, true,
       [](WhereModelsRunTest& t, AppModel&, const Conversation&) {
         t.library().saveToKnowledgeBase();
         EXPECT_TRUE(waitUntil([&] { return !t.library().kbJob().isWorking(); }, 10s));
       }},
      {"a typed Library command", true, true,
       [](WhereModelsRunTest& t, AppModel& m, const Conversation&) {
         EXPECT_TRUE(m.sending().send("update my Cooking library to say that " + kEmail + " grows roses"));
         EXPECT_TRUE(waitUntil([&] { return !t.library().kbJob().isWorking(); }, 10s));
       }},
      {"page revision", true, true,
       [](WhereModelsRunTest& t, AppModel&, const Conversation&) {
         QCoro::waitFor(t.library().revisePage("Roses", "Ask " + kEmail + " about the roses.", "Make it shorter", false));
       }},
      {"the agent's Library change", true, true,
       [](WhereModelsRunTest& t, AppModel& m, const Conversation& c) {
         const auto host = App::agentHostOf(m, t.library(), t.calendar());
         AgentToolbox toolbox(*host, c.id);
         AgentArgs args;
         args["wiki"] = "Cooking";
         args["instruction"] = "Note that " + kEmail + " grows roses";
         auto proposing = [](AgentToolbox& box, AgentCall call) -> QCoro::Task<> {
           try {
             co_await box.performOnMain(std::move(call));
           } catch (const std::exception&) {
           }
         };
         QCoro::waitFor(proposing(toolbox, AgentCall{AgentTool::proposeWikiChange, std::move(args)}));
       }},
      {"the agent's plan", false, true,
       [](WhereModelsRunTest& test, AppModel&, const Conversation&) {
         App& app = test.top();
         app.agent().openAgent("Write to " + kEmail + " about the roses");
         EXPECT_TRUE(waitUntil([&] {
           const AgentRun* run = app.agent().agentRun();
           return run && !run->starting && run->phase() != AgentPhase::planning;
         }, 10s));
       }},
      {"create-file drafting", false, true,
       [](WhereModelsRunTest& test, AppModel&, const Conversation&) {
         QCoro::waitFor(test.top().documents().draftDocument("A letter to " + kEmail));
       }},
      {"e-mail drafting", false, true,
       [](WhereModelsRunTest&, AppModel& m, const Conversation& c) {
         auto drafting = [](AppModel& model, Uuid id) -> QCoro::Task<> {
           try {
             co_await model.chats().draftEmail(id, "Ask about the roses");
           } catch (const std::exception&) {
           }
         };
         QCoro::waitFor(drafting(m, c.id));
       }},
      {"a chat message", false, false,
       [](WhereModelsRunTest&, AppModel& m, const Conversation&) {
         EXPECT_TRUE(m.sending().send("Write to " + kEmail + " please"));
         // Held for the review, refused, or answered.
         EXPECT_TRUE(waitUntil([&] {
           return m.sending().pendingReview() || m.notices().error() ||
                  (!m.sending().reply().isStreaming() && m.selectedChat()->messages.size() == 4);
         }, 10s));
       }},
  };
}

}  // namespace

TEST_F(WhereModelsRunTest, EveryPathSendsAModelThatMayRunElsewhereOnlyMaskedReviewedAndPastTheKillSwitch) {
  for (const Telling telling : {Telling::details, Telling::failedDetails, Telling::neverAsked, Telling::down}) {
    for (const Path& path : paths()) {
      for (const bool killSwitch : {true, false}) {
        SCOPED_TRACE(std::string(path.name) + ", " + nameOf(telling) + (killSwitch ? ", kill switch on" : ""));
        LoopbackModelServer server(telling);
        arrange(server, telling, path.libraryWork);
        // The VPN's state is unknown, so with the kill switch on nothing may leave for the internet.
        model->preferences().setVpnKillSwitch(killSwitch);
        path.run(*this, *model, chat);
        settle(50ms);

        const std::vector<std::string> bodies = server.chatBodies();
        if (killSwitch) {
          EXPECT_TRUE(bodies.empty()) << bodies.size() << " requests went past the kill switch";
        } else {
          for (const std::string& body : bodies) EXPECT_EQ(body.find(kEmail), std::string::npos) << body;
          if (path.reaches) EXPECT_FALSE(bodies.empty()) << "the work never sent anything";
          else EXPECT_TRUE(model->sending().pendingReview().has_value()) << "the message was not held for the review";
        }
        for (const std::string& body : bodies) EXPECT_NE(body.find(kElsewhere), std::string::npos) << body;
        model.reset();
        NetworkGate::shared().configure(false, VPNStatus::unknown);
      }
    }
  }
}

// The same server and chat with a model it says runs here: the text goes as written, kill switch or not,
// so the checks above see what they would see of a leak.
TEST_F(WhereModelsRunTest, AModelTheServerSaysRunsHereGetsTheTextAsWritten) {
  LoopbackModelServer server(Telling::details);
  arrange(server, Telling::details, true);
  model->preferences().setVpnKillSwitch(true);
  calendar().extractTodos();
  ASSERT_TRUE(waitUntil([&] { return !calendar().todoBusy(); }, 10s));
  library().setKbModelNames({{"ollama", kHere}});
  calendar().extractTodos();
  ASSERT_TRUE(waitUntil([&] { return !calendar().todoBusy(); }, 10s));
  const std::vector<std::string> bodies = server.chatBodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NE(bodies[0].find(kEmail), std::string::npos);
  EXPECT_NE(bodies[0].find(kHere), std::string::npos);
}

}  // namespace where_models_run_tests
