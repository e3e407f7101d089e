/*
 * Runs the agent's tools against an app model built by the test fixture and compares the exact
 * text each tool hands back to the language model. A test first fills the Library, the chats or
 * the to-do list, then makes a host from the model and a toolbox bound to one chat id, and sends
 * it calls. Calls pass through a helper that waits for the coroutine and turns exceptions into
 * text, so results and refusals can stand in the same tables. The last test instead uses the
 * blocking entry point from other threads. The toolbox works through a reference to the host, so
 * the host has to stay alive while calls are served.
 */
#include <gtest/gtest.h>

#include <QCoroTask>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Agent/AgentError.hpp"
#include "Agent/AgentRunner.hpp"
#include "Agent/AgentToolbox.hpp"
#include "App/App.hpp"
#include "AppModel/AppModel.hpp"
#include "ChatModelFixture.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Records/InMemoryKeychain.hpp"
#include "Records/KeychainStore.hpp"
#include "Retrieval/KBUpdateError.hpp"
#include "Retrieval/HybridPageSelector.hpp"
#include "core/Retrieval/ScriptedProvider.hpp"

namespace agent_toolbox_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// The path may hold slashes: "notes/plan" under "work" becomes work/notes/plan.md, and the folder
// between is created first, because opening a stream does not create folders. The stream is a
// temporary, so the page is closed and on disk when this returns.
void writePage(const fs::path& folder, const std::string& path, const std::string& title, const std::string& body) {
  const fs::path file = folder / (path + ".md");
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "---\ntitle: " << title << "\n---\n" << body;
}

// Leaving out the arguments gives a call with none at all, which the tables use next to empty and
// blank values.
AgentCall call(AgentTool tool, AgentArgs args = {}) { return {tool, std::move(args)}; }

class AgentToolboxTest : public ChatModelTest {
 protected:
  // Kept by the fixture as well as given to the provider factory, so a test can count and read the
  // requests afterwards. It is null until answerWith runs.
  std::shared_ptr<ScriptedProvider> scripted;

  // Sections "Work" and "Work/Projects" with pages, and "Closed" whose store is not open.
  void openLibrary() {
    writePage(dir / "work", "garden", "Garden", "Roses and tulips\nin spring.");
    // Read through "Work", this page keeps its inner folder in its name: "Work/notes/plan" is page
    // "notes/plan", as no section is called "Work/notes".
    writePage(dir / "work", "notes/plan", "Notes plan", "Plan of the notes.");
    writePage(dir / "projects", "plan", "Project plan", "Plan of the projects.");
    const Uuid work = Uuid::random(), projects = Uuid::random();
    // "Work" stands before "Work/Projects" on purpose of the lookup: taking the first section that
    // fits "work/projects/plan" would search "Work" for a page "projects/plan" that does not
    // exist. The longer section name has to win.
    library().setWorkspaces({Workspace{Uuid::random(), "Closed", {}, "Closed", "personal", {}},
                          Workspace{work, "Work", {}, "work", "personal", {}},
                          Workspace{projects, "Work/Projects", {}, "projects", "personal", {}}});
    // Stores are matched to sections by id. "Closed" gets no entry here, so it is listed but
    // cannot be read.
    library().setKbs({{work, std::make_shared<KnowledgeBase>(dir / "work")},
                   {projects, std::make_shared<KnowledgeBase>(dir / "projects")}});
  }

  // The chat model and the Library model answer with `replies` from a provider that runs here or not.
  void answerWith(bool local, std::vector<ScriptedProvider::Reply> replies) {
    scripted = std::make_shared<ScriptedProvider>(local, std::move(replies));
    providerFactory = forwardingFactory(scripted);
    // Both provider kinds get a model name, so a case that switches to the cloud is refused for
    // its key, its hide list or its chat, not for a missing model.
    models().setModelNames({{"ollama", "m1"}, {"anthropic", "c1"}});
    library().setKbModelNames({{"ollama", "m1"}, {"anthropic", "c1"}});
    models().setLocalModels({"m1"});  // the local server said so
  }

  // Adds to the chats already there, since setConversations takes the whole list. The returned
  // chat carries the id a toolbox is bound to.
  Conversation addChat(std::string title, std::vector<ChatMessage> messages,
                       Sensitivity sensitivity = Sensitivity::normal) {
    Conversation chat = chatWith(std::move(messages), std::move(title));
    chat.sensitivity = sensitivity;
    auto chats = model->chats().conversations();
    chats.push_back(chat);
    model->chats().setConversations(chats);
    return chat;
  }
};

// The tool's result, or "error: " and the sentence the model reads.
std::string outcome(AgentToolbox& toolbox, AgentCall call) {
  // The lambda captures nothing and takes all it needs as parameters, because a coroutine keeps
  // its parameters in its own frame but not the captures of its lambda. The toolbox is still a
  // reference, which holds because the caller waits for the end.
  auto running = [](AgentToolbox& toolbox, AgentCall call) -> QCoro::Task<std::string> {
    try {
      co_return (co_await toolbox.performOnMain(std::move(call))).text;
    } catch (const std::exception& error) {
      co_return std::string("error: ") + error.what();
    }
  };
  // Waits in an event loop rather than blocking the thread, so work the tool queues on this thread
  // can still run.
  return QCoro::waitFor(running(toolbox, std::move(call)));
}

}  // namespace

// One toolbox serves the whole table, which works because none of these tools changes anything.
TEST_F(AgentToolboxTest, ReadOnlyToolsAnswerOrRefuseWithTheirSentences) {
  openLibrary();
  // The four attachments separate the cases for a digest: 25000 characters with a digest give the
  // digest, the same length with an empty digest gives the full text, and a short text is returned
  // whole even though it has a digest.
  Attachment report = Attachment::make(Uuid::random(), "Q3 report.pdf", std::string(25000, 'r'), false);
  report.digest = "The short digest.";
  Attachment notes = Attachment::make(Uuid::random(), "Q3 report notes.txt", "Second match.", false);
  Attachment longText = Attachment::make(Uuid::random(), "long.txt", std::string(25000, 'l'), false);
  longText.digest = "";
  Attachment shortText = Attachment::make(Uuid::random(), "short.txt", "Short text.", false);
  shortText.digest = "Unused digest.";
  Conversation chat = chatWith({user("hello")}, "Garden chat");
  chat.attachments = std::vector<Attachment>{report, notes, longText, shortText};
  model->chats().setConversations({chat});
  const auto host = App::agentHostOf(*model, library(), calendar());
  AgentToolbox toolbox(*host, chat.id);

  struct Case {
    AgentCall call;
    std::string expected;
  };
  // Section and document names match without regard to case. A closed section gets the same answer
  // as an unknown one. "REPORT" fits both "Q3 report.pdf" and "Q3 report notes.txt", and the first
  // attached wins, while "notes" fits only the second. The search result puts the garden page's
  // two lines on one, whereas reading a page keeps its line breaks.
  const std::vector<Case> cases{
      {call(AgentTool::readPage), "error: read_page needs a page."},
      {call(AgentTool::readPage, {{"page", "work/projects/plan"}}), "Project plan\n\nPlan of the projects."},
      {call(AgentTool::readPage, {{"page", "Work/notes/plan"}}), "Notes plan\n\nPlan of the notes."},
      {call(AgentTool::readPage, {{"page", "ideas/plan"}}), "error: Not found: a Library section for \u201Cideas/plan\u201D"},
      {call(AgentTool::readPage, {{"page", "Closed/plan"}}), "error: Not found: a Library section for \u201CClosed/plan\u201D"},
      {call(AgentTool::readPage, {{"page", "Work/Bad Name"}}), "error: \u201CBad Name\u201D is not a valid page name."},
      {call(AgentTool::readPage, {{"page", "WORK/missing"}}), "error: Not found: page \u201Cmissing\u201D"},
      {call(AgentTool::searchWikis), "error: search_wikis needs a query."},
      {call(AgentTool::searchWikis, {{"query", " \t "}}), "error: search_wikis needs a query."},
      {call(AgentTool::searchWikis, {{"query", "zebra"}}), "No pages matched."},
      {call(AgentTool::searchWikis, {{"query", "tulips"}}), "Work/garden \u2014 Garden: Roses and tulips in spring."},
      {call(AgentTool::readDocument), "error: read_document needs a name."},
      {call(AgentTool::readDocument, {{"name", "REPORT"}}), "The short digest."},
      {call(AgentTool::readDocument, {{"name", "notes"}}), "Second match."},
      {call(AgentTool::readDocument, {{"name", "long"}}), std::string(25000, 'l')},
      {call(AgentTool::readDocument, {{"name", "short"}}), "Short text."},
      {call(AgentTool::readDocument, {{"name", "Budget"}}),
       "error: Not found: an attached document named like \u201Cbudget\u201D"},
      {call(AgentTool::listTodos), "The to-do list is empty."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outcome(toolbox, c.call), c.expected) << rawValue(c.call.tool) << " " << AgentRunner::summary(c.call.args);

  const Date now = currentDate();
  calendar().setTodos({TodoItem::make("Water the roses", {}, {}, {}, now), TodoItem::make("Done one", {}, {}, {}, now),
                   TodoItem::make("Call Ana", {}, {}, "Ana", now)});
  // Marks the middle item done, so the expected list shows that done items are skipped and the
  // others keep their order.
  auto todos = calendar().todos();
  todos[1].done = true;
  calendar().setTodos(todos);
  EXPECT_EQ(outcome(toolbox, call(AgentTool::listTodos)), "- Water the roses\n- Call Ana");
  // With every item done the answer is the same as for a list with no items.
  todos[0].done = todos[2].done = true;
  calendar().setTodos(todos);
  EXPECT_EQ(outcome(toolbox, call(AgentTool::listTodos)), "The to-do list is empty.");
}

TEST_F(AgentToolboxTest, SearchCutsEachExcerptToThreeHundredCharacters) {
  // The body is 407 characters long. The excerpt keeps 300 of them: the 7 of "tulips " and 293
  // times "x", with no mark to show the cut.
  writePage(dir / "home", "long", "Long", "tulips " + std::string(400, 'x'));
  const Uuid home = Uuid::random();
  library().setWorkspaces({Workspace{home, "Home", {}, "home", "personal", {}}});
  library().setKbs({{home, std::make_shared<KnowledgeBase>(dir / "home")}});
  const auto host = App::agentHostOf(*model, library(), calendar());
  AgentToolbox toolbox(*host, Uuid::random());
  EXPECT_EQ(outcome(toolbox, call(AgentTool::searchWikis, {{"query", "tulips"}})),
            "Home/long \u2014 Long: tulips " + std::string(293, 'x'));
}

TEST_F(AgentToolboxTest, WithOneSectionAPageNeedsNoSectionName) {
  // The file is ideas/ideas/plan.md, in a section called "Home". Dropping the first part of
  // "ideas/plan" as a section name would look for "plan" and miss it, so with a single section the
  // whole text has to count as the page. With several sections the same text is refused, as the
  // read-only table shows.
  writePage(dir / "ideas", "ideas/plan", "Idea plan", "Ideas.");
  const Uuid only = Uuid::random();
  library().setWorkspaces({Workspace{only, "Home", {}, "ideas", "personal", {}}});
  library().setKbs({{only, std::make_shared<KnowledgeBase>(dir / "ideas")}});
  const auto host = App::agentHostOf(*model, library(), calendar());
  AgentToolbox toolbox(*host, Uuid::random());
  EXPECT_EQ(outcome(toolbox, call(AgentTool::readPage, {{"page", "ideas/plan"}})), "Idea plan\n\nIdeas.");
}

TEST_F(AgentToolboxTest, AddsATodoFirstWithTheChatAsItsSource) {
  auto store = std::make_shared<TodoStore>(dir / "data", SecretBox(SecretBox::generateKey()));
  calendar().setTodoStore(store);
  calendar().setTodos({TodoItem::make("Older", {}, {}, {}, currentDate())});
  const Conversation chat = addChat("Garden chat", {user("hi")});
  const auto host = App::agentHostOf(*model, library(), calendar());
  AgentToolbox toolbox(*host, chat.id);

  struct Case {
    std::string text;
    std::string expected;
  };
  // The limit counts the text after trimming: the last case is 303 characters long with its spaces
  // and line break, but 300 without them, and is accepted. One character more is refused, and so
  // is text that is only blanks.
  const std::vector<Case> cases{
      {"", "error: add_todo needs short text."},
      {" \n\t", "error: add_todo needs short text."},
      {std::string(301, 'a'), "error: add_todo needs short text."},
      {"  " + std::string(300, 'b') + "\n", "Added to the to-do list."},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(toolbox, call(AgentTool::addTodo, {{"text", c.text}})), c.expected);
  EXPECT_EQ(outcome(toolbox, call(AgentTool::addTodo)), "error: add_todo needs short text.");

  // Only the last case was added, so the list holds it and the older item; refused calls leave no
  // trace.
  ASSERT_EQ(calendar().todos().size(), 2u);
  const TodoItem& added = calendar().todos().front();
  EXPECT_EQ(added.text, std::string(300, 'b'));
  // The chat is recorded by its id and not in the source field. The line with the chat's title is
  // found through that id.
  EXPECT_EQ(added.source, std::nullopt);
  EXPECT_EQ(added.conversationID, chat.id);
  EXPECT_EQ(calendar().todoOrigin(added).line, "From “Garden chat”");
  EXPECT_FALSE(added.done);
  EXPECT_EQ(added.assignee, std::nullopt);
  // Reading the store back shows that the item was already saved when the tool reported success,
  // in the same order as in memory.
  const auto stored = store->load();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].id, added.id);
  EXPECT_EQ(stored[0].text, added.text);
  EXPECT_EQ(stored[1].text, "Older");

  // A chat deleted meanwhile leaves the to-do without a source, still bound to the run's chat.
  model->chats().setConversations({});
  EXPECT_EQ(outcome(toolbox, call(AgentTool::addTodo, {{"text", "Later"}})), "Added to the to-do list.");
  EXPECT_EQ(calendar().todos().front().source, std::nullopt);
  EXPECT_EQ(calendar().todos().front().conversationID, chat.id);
}

TEST_F(AgentToolboxTest, ATodoThatCannotBeSavedIsReportedAsNotAdded) {
  fs::create_directories(dir / "data");
  // Puts plain text where the store keeps its sealed file, which is what makes the save below
  // fail.
  std::ofstream(dir / "data" / "todos.sundrelane") << "not a sealed file";
  calendar().setTodoStore(std::make_shared<TodoStore>(dir / "data", SecretBox(SecretBox::generateKey())));
  const TodoItem older = TodoItem::make("Older", {}, {}, {}, currentDate());
  calendar().setTodos({older});
  const auto host = App::agentHostOf(*model, library(), calendar());
  AgentToolbox toolbox(*host, Uuid::random());
  const std::string result = outcome(toolbox, call(AgentTool::addTodo, {{"text", "Water the roses"}}));
  EXPECT_TRUE(result.starts_with("error: The to-do could not be saved, so it was not added: ")) << result;
  // The new item is taken out again after the failed save, so the list matches what the tool
  // reports.
  EXPECT_EQ(calendar().todos(), std::vector<TodoItem>{older});
  // The failure is told twice: to the language model in the tool's result, and to the user as a
  // notice.
  ASSERT_TRUE(model->notices().error());
  EXPECT_TRUE(model->notices().error()->starts_with("Couldn\u2019t save your to-do list: ")) << *model->notices().error();

  // With no store at all the call is refused with a sentence of its own, different from the one
  // for a save that was tried and failed.
  calendar().setTodoStore(nullptr);
  EXPECT_EQ(outcome(toolbox, call(AgentTool::addTodo, {{"text", "Water the roses"}})),
            "error: The to-do list can't be saved right now, so nothing was added.");
}

TEST_F(AgentToolboxTest, DraftsFromTheRunsChatEvenWhenAnotherIsSelected) {
  answerWith(true, {R"({"subject":"Roses","body":"Dear Ana, the roses are in."})"});
  const Conversation run = addChat("Garden", {user("The roses arrived on Monday.")});
  const Conversation other = addChat("Taxes", {user("Tax forms are due.")});
  // Selects the other chat, so a draft made from the selection instead of the toolbox's own chat
  // would contain the tax message.
  model->setSelectedID(other.id);
  const auto host = App::agentHostOf(*model, library(), calendar());
  AgentToolbox toolbox(*host, run.id);
  // Bound to the same chat as the first toolbox, which shows that drafts belong to the toolbox and
  // not to the chat.
  AgentToolbox newer(*host, run.id);
  int reported = 0;
  toolbox.onResults = [&] { ++reported; };

  EXPECT_EQ(outcome(toolbox, call(AgentTool::draftEmail)), "error: draft_email needs an instruction.");
  EXPECT_EQ(outcome(toolbox, call(AgentTool::draftEmail, {{"instruction", ""}})),
            "error: draft_email needs an instruction.");
  // A single space counts as an instruction here; only a missing or empty one is refused. That
  // differs from add_todo and search_wikis, which refuse blanks.
  EXPECT_EQ(outcome(toolbox, call(AgentTool::draftEmail, {{"instruction", " "}})),
            "A draft was written (subject: Roses). It has NOT been sent; the user can open it in Mail from the "
            "results.");
  // Index 0 is the draft's request, because the two refused calls before it never reached the
  // provider. The second message is the one that carries the chat's text.
  const auto sent = scripted->requests().at(0).messages.at(1).content;
  EXPECT_NE(sent.find("The roses arrived on Monday."), std::string::npos);
  EXPECT_EQ(sent.find("Tax forms"), std::string::npos);
  EXPECT_EQ(toolbox.emailDrafts(), (std::vector<EmailDraft>{{"Roses", "Dear Ana, the roses are in."}}));
  // Refused calls do not report results, so three calls give one report.
  EXPECT_EQ(reported, 1);
  // A run's results stay with it: a newer run sees none of them.
  EXPECT_TRUE(newer.emailDrafts().empty());
}

TEST_F(AgentToolboxTest, ProposesLibraryChangesOnlyWhereTheyMayGo) {
  Conversation privateChat = chatWith({user("secret")}, "Diary");
  privateChat.sensitivity = Sensitivity::sensitive;
  const Conversation normal = chatWith({user("roses")}, "Garden");
  const std::string edit =
      R"({"edits":[{"path":"notes/roses","title":"Roses","body":"Water the roses weekly.","reason":"Asked."}]})";

  struct Case {
    const char* name;
    bool local;
    ProviderKind kind;
    // Has no effect for the local provider, for which no key is stored.
    bool hasKey;
    bool hideListFailed;
    Uuid chat;
    AgentArgs args;
    std::vector<ScriptedProvider::Reply> replies;
    std::string expected;
    // How many requests may reach the provider. Zero proves that the refusal came before anything
    // was sent, which matters most for the Private chat and the unreadable hide list.
    std::size_t requests;
  };
  // Unlike a document name, a section name has to match in full: "Wor" is not found, while "WORK"
  // and "work" both find "Work". An answer without edits is asked for a second time before the
  // tool gives up, so "nothing proposed" scripts two replies and expects two requests.
  const std::vector<Case> cases{
      {"no instruction", true, ProviderKind::ollama, true, false, normal.id, {{"wiki", "Work"}}, {},
       "error: propose_wiki_change needs a wiki and an instruction.", 0},
      {"no wiki", true, ProviderKind::ollama, true, false, normal.id, {{"instruction", "x"}}, {},
       "error: propose_wiki_change needs a wiki and an instruction.", 0},
      {"partial name", true, ProviderKind::ollama, true, false, normal.id, {{"wiki", "Wor"}, {"instruction", "x"}}, {},
       "error: Not found: a Library section called \u201CWor\u201D", 0},
      {"closed section", true, ProviderKind::ollama, true, false, normal.id, {{"wiki", "closed"}, {"instruction", "x"}},
       {}, "error: Not found: a Library section called \u201Cclosed\u201D", 0},
      {"cloud without a key", false, ProviderKind::anthropic, false, false, normal.id,
       {{"wiki", "work"}, {"instruction", "Add roses"}}, {}, "error: no model is set up for Library changes.", 0},
      {"cloud while the hide list is unreadable", false, ProviderKind::anthropic, true, true, normal.id,
       {{"wiki", "work"}, {"instruction", "Add roses"}}, {},
       std::string("error: ") + KBUpdateError::hideListUnreadable().what(), 0},
      {"cloud for a Private chat", false, ProviderKind::anthropic, true, false, privateChat.id,
       {{"wiki", "work"}, {"instruction", "Add roses"}}, {},
       std::string("error: ") + KBUpdateError::sensitiveConversationRequiresLocalModel().what(), 0},
      {"nothing proposed", true, ProviderKind::ollama, true, false, normal.id,
       {{"wiki", "WORK"}, {"instruction", "Add roses"}}, {R"({"edits":[]})", R"({"edits":[]})"},
       "No change could be prepared from that instruction.", 2},
      {"proposed", true, ProviderKind::ollama, true, false, normal.id, {{"wiki", "work"}, {"instruction", "Add roses"}},
       {edit}, "Prepared 1 change(s) to Work for the user to review. Nothing is written until they approve it.", 1},
  };
  for (const Case& c : cases) {
    // A fresh model and keychain, so no key is kept from an earlier case.
    memory = std::make_shared<InMemoryKeychain>();
    if (c.hasKey && c.kind != ProviderKind::ollama)
      KeychainStore("test.service", memory).set("key", KeychainStore::apiKeyAccount(rawValue(c.kind)));
    // The key is stored before the model is made, and sections, chats and provider are set up
    // again after it, so each case starts from the same state.
    model = makeModel();
    openLibrary();
    model->chats().setConversations({privateChat, normal});
    answerWith(c.local, c.replies);
    library().setKbProviderKind(c.kind);
    guard().setHideListFailed(c.hideListFailed);

    const auto host = App::agentHostOf(*model, library(), calendar());
    AgentToolbox toolbox(*host, c.chat);
    EXPECT_EQ(outcome(toolbox, call(AgentTool::proposeWikiChange, c.args)), c.expected) << c.name;
    EXPECT_EQ(scripted->requests().size(), c.requests) << c.name;
    const bool proposed = c.expected.starts_with("Prepared");
    // Stops the test on a wrong count, because the checks below read the first proposal.
    ASSERT_EQ(toolbox.wikiProposals().size(), proposed ? 1u : 0u) << c.name;
    if (proposed) {
      EXPECT_EQ(toolbox.wikiProposals()[0].workspaceName, "Work");
      EXPECT_EQ(toolbox.wikiProposals()[0].proposal.changes.size(), 1u);
      // The folder is shared by all cases, so this would also notice a page written by an earlier
      // one.
      EXPECT_FALSE(fs::exists(dir / "work" / "notes" / "roses.md"));  // only proposed
      EXPECT_EQ(scripted->requests()[0].reasoningEffort, "none");
    }
  }
}

TEST_F(AgentToolboxTest, RunsACallFromTheStepLoopsThreadOnTheModelsThread) {
  openLibrary();
  // Not const, unlike in the other tests, because the host is destroyed on purpose further down.
  auto host = App::agentHostOf(*model, library(), calendar());
  AgentToolbox toolbox(*host, Uuid::random());
  std::optional<std::string> answer;
  std::atomic<bool> answered{false};
  std::thread loop([&] {
    // perform blocks its thread until the model's thread has served the call, so it needs a thread
    // of its own here. The flag is set after the answer is stored, so seeing the flag means the
    // answer is complete.
    answer = toolbox.perform(call(AgentTool::readPage, {{"page", "Work/garden"}}), {}).text;
    answered = true;
  });
  // Has to come before the join: the call is served on this thread, and joining first would leave
  // each thread waiting for the other.
  EXPECT_TRUE(waitUntil([&] { return answered.load(); }));
  loop.join();
  EXPECT_EQ(answer, "Garden\n\nRoses and tulips\nin spring.");
  // On the model's own thread the wait could never end, so the call is refused.
  const auto ownThread = [&] {
    try {
      toolbox.perform(call(AgentTool::listTodos), {});
    } catch (const AgentToolError& error) {
      return error.kind();
    }
    // Reached only if the call was not refused. It returns a different kind from the expected one,
    // so a missing refusal fails the check.
    return AgentToolError::Case::badArguments;
  };
  EXPECT_EQ(ownThread(), AgentToolError::Case::failed);

  // The host going away before the call is served ends the wait with a failure, never a hang.
  std::optional<std::string> failure;
  // The error is caught inside the thread, since an exception that leaves a thread's function ends
  // the whole program.
  std::thread late([&] {
    try {
      toolbox.perform(call(AgentTool::listTodos), {});
    } catch (const AgentToolError& error) {
      failure = error.what();
    }
  });
  // Gives the other thread time to hand over its call. Sleeping runs no events here, so the call
  // stays unserved until the host is destroyed.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  host.reset();
  // Nothing serves calls during this join, so it returns only because losing the host ended the
  // wait.
  late.join();
  EXPECT_EQ(failure, "Orvik closed before this tool could finish.");
}

}  // namespace agent_toolbox_tests
