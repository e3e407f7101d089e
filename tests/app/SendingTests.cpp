// Sending a message, document digests, the reply stream, titles and the privacy review, through the app model.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QCoroTask>

#include <fstream>
#include <mutex>

#include "SendingFixture.hpp"
#include "Guard/HideListStore.hpp"
#include "Guard/SendLedger.hpp"
#include "Models/OllamaProvider.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/NetworkGate.hpp"
#include "Sending/FriendlyError.hpp"
#include "Sending/SendRules.hpp"
#include "support/TestHttpServer.hpp"

namespace sending_tests {

using namespace orvik;
using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::assistant;
using orvik::test::chatWith;
using orvik::test::fail;
using orvik::test::HeldEmbedder;
using orvik::test::hold;
using orvik::test::Script;
using orvik::test::text;
using orvik::test::settle;
using orvik::test::thinking;
using orvik::test::user;
using orvik::test::waitUntil;
namespace fs = std::filesystem;

namespace {

// The length is the point here: the digest cases steer the pipeline by character count alone, so
// the body is one repeated letter. Each call draws a fresh id, so two documents of equal name and
// size remain distinct attachments.
Attachment document(std::string name, std::size_t characters) {
  return Attachment::make(Uuid::random(), name, std::string(characters, 'x'), false);
}

// The one detail the review tests plant in a message. It is found as an e-mail address, masked as
// [EMAIL_1] and matched without regard to case, so several expected strings below depend on it.
const std::string kEmail = "ann@example.org";

}  // namespace

// Holds a wired model from construction on, plus a record of what left the pipeline by a way other
// than the model. A test that needs other services assigns a new model and must call wire() again,
// because the scripted providers belong to the model that was wired. Members are public since the
// table cases receive the fixture as a plain reference.
class SendingTest : public test::SendingFixture {
 public:
  // The cases below reach the fixture through a reference.
  using ChatModelTest::dir;
  using ChatModelTest::memory;
  using ChatModelTest::providerFactory;
  using ChatModelTest::model;
  // Goals handed to the agent sheet, in order. An empty string is a real entry: "/agent" alone
  // opens the sheet with no goal, which differs from an empty vector, where the sheet was not
  // opened.
  std::vector<std::string> agentGoals;
  std::vector<std::pair<WikiCommand, std::string>> commands;

  SendingTest() {
    model = makeModel();
    wire();
  }

  // A fresh model with the agent sheet recorded and, when asked, Library commands too; wire() then gives
  // it the scripted providers and the local model.
  std::unique_ptr<AppModel> makeModel(bool takingCommands = false) {
    // A copy of the fixture's services is altered before the base class builds the model, so the
    // handlers are in place from the model's first moment.
    Services services = testServices();
    services.openAgentHandler = [this](const std::string& goal) { agentGoals.push_back(goal); };
    if (takingCommands) {
      // Records the command and answers true. The idle-Library case then expects the message to
      // count as taken while the scripted model sees no request at all.
      services.wikiCommandHandler = [this](const WikiCommand& command, const std::string& message) {
        commands.emplace_back(command, message);
        return true;
      };
    }
    return ChatModelTest::makeModel(std::move(services));
  }
};

// ---- Sending a message ----

TEST_F(SendingTest, SendFollowsItsOrderOfChecksForEveryKindOfMessage) {
  // One row of the table: how to prepare the chat and model, what to send, whether send() takes
  // it, which error sentence stands afterwards and what else must hold. An error of none is a real
  // expectation: the notice line must be empty.
  struct Case {
    const char* name;
    std::function<void(SendingTest&, Conversation&)> arrange;
    std::string text;
    bool taken;
    std::optional<std::string> error;
    // Checks what followed, once the pipeline rests (or at once when `waits` is false).
    std::function<void(SendingTest&, const Conversation&)> check;
    // False where the pipeline will not come to rest by itself, because the row has set a
    // streaming or digesting state by hand or holds the model's answer open. Waiting for idle
    // there would not end well.
    bool waits = true;
    bool selected = true;
  };
  const auto nothing = [](SendingTest&, Conversation&) {};
  // Used for refusals, and for input that is dropped in silence. It looks at seen(), which also
  // holds title and digest requests, so a refused message may not cause any side request either;
  // the stored chat must be unchanged too.
  const auto noRequest = [](SendingTest& t, const Conversation& c) {
    EXPECT_TRUE(t.script->seen().empty());
    EXPECT_EQ(t.chat(c.id).messages, c.messages);
  };
  // Builds a check for a message that went to the model as ordinary text. It compares the last
  // message of the request, since a Library message may stand before it, and expects the script's
  // default answer "Hello." at the end of the chat.
  const auto replyTo = [](std::string sent) {
    return [sent](SendingTest& t, const Conversation& c) {
      ASSERT_EQ(t.script->replies().size(), 1u);
      EXPECT_EQ(t.script->replies()[0].messages.back().content, sent);
      EXPECT_EQ(t.chat(c.id).messages.back(), assistant("Hello."));
      EXPECT_TRUE(t.agentGoals.empty());
    };
  };
  // Builds a check that the sheet was opened exactly once with this goal. The prefix is matched in
  // any case but the goal keeps its own: "  /AGENT Plan My Week " gives "Plan My Week", trimmed at
  // both ends.
  const auto agent = [](std::string goal) {
    return [goal](SendingTest& t, const Conversation&) {
      EXPECT_EQ(t.agentGoals, std::vector<std::string>{goal});
      EXPECT_TRUE(t.script->seen().empty());
    };
  };
  const auto privateChat = [](SendingTest&, Conversation& c) { c.sensitivity = Sensitivity::sensitive; };
  const std::string busy(SendRules::busySentence);
  const std::string privateSentence(SendRules::privateChatSentence);
  const std::string hideListSentence(SendRules::hideListUnreadableSentence);

  const std::vector<Case> cases = {
      {"the agent alone", nothing, "/agent", true, {}, agent("")},
      {"the agent in capitals keeps the goal's case", nothing, "  /AGENT Plan My Week ", true, {}, agent("Plan My Week")},
      {"the other agent prefix", nothing, "@agent summarise", true, {}, agent("summarise")},
      {"a prefix running on into a word", nothing, "/agentx now", true, {}, replyTo("/agentx now")},
      {"a prefix followed by a line break", nothing, "/agent\nplan", true, {}, replyTo("/agent\nplan")},
      {"a Library switch alone", nothing, "/library", false, {}, noRequest},
      {"white space only", nothing, " \n\t", false, {}, noRequest},
      {"no chat selected", nothing, "hello", false, {},
       [](SendingTest& t, const Conversation&) { EXPECT_TRUE(t.script->seen().empty()); }, true, false},
      {"a switch turns the Library off for one message",
       [](SendingTest& t, Conversation& c) {
         // The chat's own setting would search the Library, so only the "/nolibrary" switch can
         // explain a request without a Library message.
         c.wikiMode = WikiMode::always;
         t.openLibrary();
       },
       "/nolibrary what is new", true, {},
       [](SendingTest& t, const Conversation& c) {
         ASSERT_EQ(t.script->replies().size(), 1u);
         // With pages found, the request opens with a system message, as the retrieval test below
         // shows. A user message in front therefore means no pages were added.
         EXPECT_EQ(t.script->replies()[0].messages.front().role, Role::user) << "no Library message";
         // The switch is an instruction to the pipeline: it is cut from the stored message, and
         // the chat's own mode stays as it was for the next one.
         EXPECT_EQ(t.chat(c.id).messages.front(), user("what is new"));
         EXPECT_EQ(t.chat(c.id).wikiMode, WikiMode::always);
       }},
      {"a reply streaming in this chat",
       [](SendingTest& t, Conversation& c) {
         // Marks a reply as running without any provider behind it, so nothing will end it and the
         // row does not wait. In the chat's own case the refusal carries no sentence.
         t.model->sending().reply().begin(c.id);
       },
       "hello", false, {}, noRequest, false},
      {"a reply streaming in another chat",
       [](SendingTest& t, Conversation&) {
         // A random id plays the part of another chat. Unlike a stream in the same chat, this
         // refusal must explain itself with the busy sentence.
         t.model->sending().reply().begin(Uuid::random());
       },
       "hello", false, busy, noRequest, false},
      {"a digest running, also from its own chat",
       [](SendingTest& t, Conversation&) { t.model->sending().setIsDigesting(true); }, "hello", false, busy, noRequest, false},
      {"a Library command while the Library job is idle",
       [](SendingTest& t, Conversation&) {
         // The constructor's model has no command handler from this fixture, so the row builds one
         // that does. The order matters: wire and open the Library on the new model, not on the
         // one just dropped.
         t.model = t.makeModel(true);
         t.wire();
         t.openLibrary();
       },
       "delete my Cooking library", true, {},
       [](SendingTest& t, const Conversation&) {
         ASSERT_EQ(t.commands.size(), 1u);
         EXPECT_EQ(t.commands[0].second, "delete my Cooking library");
         EXPECT_TRUE(t.script->seen().empty());
       }},
      {"a Library command while the Library job works goes to the model",
       [](SendingTest& t, Conversation& c) {
         t.model = t.makeModel(true);
         t.wire();
         t.openLibrary();
         // The Library is open here, and a new chat is in automatic mode. Turning it off leaves
         // the working job as the one thing this row is about.
         c.wikiMode = WikiMode::off;
         t.library().setKbJob(KBJobState::working());
       },
       "delete my Cooking library", true, {},
       [replyTo](SendingTest& t, const Conversation& c) {
         EXPECT_TRUE(t.commands.empty());
         replyTo("delete my Cooking library")(t, c);
       }},
      {"a cloud kind without a key", [](SendingTest& t, Conversation&) { t.useCloud(ProviderKind::openrouter, false); },
       "hello", false, "Add your OpenRouter API key in Settings first (Ctrl+,).", noRequest},
      {"no model chosen (a stored empty name)",
       [](SendingTest& t, Conversation&) { t.models().setModelNames({{"ollama", ""}}); }, "hello", false,
       "Choose a model for Local (Ollama) first.", noRequest},
      {"an unreadable hide list and a cloud model",
       [](SendingTest& t, Conversation&) {
         // The failed hide list stops a cloud send, while the next row shows the same state
         // letting a local send through: the list guards what leaves the computer.
         t.useCloud();
         t.guard().setHideListFailed(true);
       },
       "hello", false, hideListSentence, noRequest},
      {"an unreadable hide list and the local model",
       [](SendingTest& t, Conversation&) { t.guard().setHideListFailed(true); }, "hello", true, {}, replyTo("hello")},
      {"a Private chat and a cloud model",
       [privateChat](SendingTest& t, Conversation& c) {
         privateChat(t, c);
         t.useCloud();
       },
       "hello", false, privateSentence, noRequest},
      {"a Private chat and a cloud model, with the Library",
       [privateChat](SendingTest& t, Conversation& c) {
         // Same refusal as the row before, with the Library set to be searched. The sentence and
         // the lack of any request must not depend on that setting.
         privateChat(t, c);
         c.wikiMode = WikiMode::always;
         t.openLibrary();
         t.useCloud();
       },
       "hello", false, privateSentence, noRequest},
      {"a Private chat and the local model passes without review", privateChat, "call " + kEmail, true, {},
       [replyTo](SendingTest& t, const Conversation& c) {
         replyTo("call " + kEmail)(t, c);
         // The text holds an address that would be held for review before a cloud model. A Private
         // chat with the local model goes straight through, but the script must have counted at
         // least one check of the provider first.
         EXPECT_EQ(t.model->sending().pendingReview(), std::nullopt);
         EXPECT_GE(t.script->verifies, 1);
       }},
      {"a long attachment for the local model takes the digest detour",
       [](SendingTest& t, Conversation& c) {
         c.attachments = std::vector<Attachment>{document("long.txt", 30000)};
         // Keeps the digest request open until Stop asks for it, so the check can look at the
         // pipeline in the middle of the detour. The sleep keeps the loop from taking a whole
         // core.
         t.script->answer = [](const ChatRequest&, std::stop_token stop) {
           while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
           throw HttpError(HttpError::Case::cancelled);
           // Not reached, but it gives the lambda its return type. Without it the type would be
           // deduced as void, and the function could not be stored as one that returns a string.
           return std::string();
         };
       },
       "summarise it", true, {},
       [](SendingTest& t, const Conversation& c) {
         EXPECT_TRUE(t.model->sending().isDigesting());
         EXPECT_EQ(t.model->sending().digestStatus(), "Preparing your document…");
         // During the detour the user's message has not yet joined the chat, so a stop can hand
         // the text back without leaving half an exchange behind.
         EXPECT_EQ(t.chat(c.id).messages, c.messages);
         // This row opted out of waiting, so it has to bring the pipeline to rest itself before
         // the next row replaces the model.
         t.model->sending().stop();
         t.waitIdle();
       },
       false},
      {"auto use without an open Library section", nothing, "hello", true, {},
       [replyTo](SendingTest& t, const Conversation& c) {
         EXPECT_FALSE(t.model->sending().isRetrieving());
         replyTo("hello")(t, c);
       }},
      {"a cloud kind behind the closed network gate gets its stand-in",
       [](SendingTest& t, Conversation&) {
         // Uses the app's real provider factory in place of the scripted one, because the choice
         // made behind a closed gate is what is tested. No key is stored, yet the sentence shown
         // is the gate's and not the one about a missing key. The message is taken and stored,
         // with no answer after it.
         t.providerFactory = &makeProvider;
         t.model->preferences().setVpnKillSwitch(true);
         t.useCloud(ProviderKind::anthropic, false);
       },
       "hello", true, std::string(NetworkGate::explanation),
       [](SendingTest& t, const Conversation& c) { EXPECT_EQ(t.chat(c.id).messages, std::vector{user("hello")}); }},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own script and model so no request, notice or stream leaks into the next.
    // The script comes before wire(), which connects the model to it.
    script = std::make_shared<Script>();
    agentGoals.clear();
    commands.clear();
    model = makeModel();
    wire();
    Conversation conversation = chatWith({}, "New conversation");
    // Runs before the chat enters the list, so edits to the conversation are part of what is
    // selected. It may also replace the model, which is why selection goes through the current one
    // afterwards.
    c.arrange(*this, conversation);
    if (c.selected) select(conversation);
    else model->chats().setConversations({conversation});
    EXPECT_EQ(model->sending().send(c.text), c.taken);
    if (c.waits) waitIdle();
    EXPECT_EQ(model->notices().error(), c.error);
    c.check(*this, conversation);
    // The gate is shared by the whole process, and one row closes it. Opening it again here keeps
    // later rows and tests from being refused for a reason of their neighbour's.
    NetworkGate::shared().configure(false, VPNStatus::unknown);
  }
}

// Covers the time between choosing a cloud kind and having read its key. send() has to answer
// before the key is known, so it takes the message first and gives the text back later if no key
// turns up.
TEST_F(SendingTest, AFirstCloudSendWaitsForTheKeyAndAKeyThatIsMissingHandsTheTextBack) {
  models().setProviderKind(ProviderKind::openai);
  const Conversation c = select(chatWith({}));
  EXPECT_TRUE(model->sending().send("/nolibrary hello"));
  EXPECT_FALSE(model->sending().send("again")) << "busy with its own key read";
  // Waits for the returned draft itself, as the key is read in the background and its absence
  // becomes known after send() has returned.
  ASSERT_TRUE(waitUntil([&] { return model->sending().draftToRestore().has_value(); }));
  // The draft comes back with its switch, exactly as typed. Sending it again must mean the same as
  // the first time.
  EXPECT_EQ(model->sending().draftToRestore(), "/nolibrary hello");
  EXPECT_EQ(model->notices().error(), "Add your OpenAI API key in Settings first (Ctrl+,).");
  EXPECT_EQ(chat(c.id).messages, std::vector<ChatMessage>{});

  // With a key the message goes out once the key is read.
  model = makeModel();
  wire();
  // The key must be in the store before the provider kind is chosen, since the choice may start
  // the read. The second half then differs from the first in this one entry and a model name.
  memory->store("test.service", "api-key-openai", "sk");
  models().setProviderKind(ProviderKind::openai);
  models().setModel("gpt-test");
  const Conversation other = select(chatWith({}));
  EXPECT_TRUE(model->sending().send("hello"));
  waitIdle();
  // Two messages are the question and its answer, which proves that the message held for the key
  // did go out.
  ASSERT_TRUE(waitUntil([&] { return chat(other.id).messages.size() == 2; }));
}

TEST_F(SendingTest, CurrentWikiModeFollowsTheChatAndTheProviderKind) {
  // With no chat selected there is no mode to follow, so the answer is off.
  EXPECT_EQ(model->sending().currentWikiMode(), WikiMode::off);
  QSignalSpy changed(&model->sending(), &SendPipeline::currentWikiModeChanged);
  Conversation c = select(chatWith({}));
  EXPECT_EQ(model->sending().currentWikiMode(), WikiMode::automatic);
  models().setProviderKind(ProviderKind::anthropic);
  // The chat itself has not changed: its automatic mode counts as on with the local model and as
  // off with a cloud kind. An explicit choice of always, set next, holds for the cloud kind too.
  EXPECT_EQ(model->sending().currentWikiMode(), WikiMode::off);
  model->chats().setWikiMode(WikiMode::always);
  EXPECT_EQ(model->sending().currentWikiMode(), WikiMode::always);
  // The mode went from off to automatic, to off and to always: three changes. More signals are
  // allowed, since a repeated one does no harm, but fewer would leave a view out of date.
  EXPECT_GE(changed.count(), 3);
  EXPECT_EQ(model->sending().property("currentWikiMode").toString(), "always");
}

// ---- Library retrieval ----

TEST_F(SendingTest, AlwaysWithoutAMatchingPageSaysSoAndStillAnswers) {
  openLibrary();
  Conversation c = chatWith({});
  c.wikiMode = WikiMode::always;
  select(c);
  // Each change of the searched chat, as the search's flags change together.
  std::vector<std::optional<Uuid>> searching;
  // The signal may come several times in one search. The list starts with the first chat id and
  // then grows only on a change, so signals with the values none, A, A, none are recorded as A,
  // none: size 2.
  QObject::connect(&model->sending(), &SendPipeline::retrievalChanged, [&] {
    const std::optional<Uuid> id = model->sending().retrievingConvoID();
    if (searching.empty() ? id.has_value() : searching.back() != id) searching.push_back(id);
  });
  EXPECT_TRUE(model->sending().send("what about income taxes"));
  waitIdle();
  EXPECT_EQ(searching.size(), 2u) << "set for the search and cleared after it";
  EXPECT_EQ(model->notices().info(), std::string(SendRules::noLibraryPagesNotice));
  ASSERT_EQ(script->replies().size(), 1u);
  EXPECT_EQ(chat(c.id).messages.back(), assistant("Hello."));
}

// Automatic mode works silently: unrelated text brings neither pages nor the notice that always
// mode gives. The second question does match a page, so it gets a system message in front, and the
// answer records its source.
TEST_F(SendingTest, AutoKeepsOnlyRelatedPagesAndTheAnswerNamesThem) {
  const Uuid section = openLibrary();
  const Conversation c = select(chatWith({}));
  EXPECT_TRUE(model->sending().send("the weather is nice"));
  waitIdle();
  EXPECT_EQ(model->notices().info(), std::nullopt);
  ASSERT_EQ(script->replies().size(), 1u);
  EXPECT_NE(script->replies()[0].messages.front().role, Role::system);
  // No sources at all, rather than an empty list, mark an answer given without the Library.
  EXPECT_EQ(chat(c.id).messages.back().sources, std::nullopt);

  EXPECT_TRUE(model->sending().send("how often do I feed the sourdough starter"));
  waitIdle();
  ASSERT_EQ(script->replies().size(), 2u);
  EXPECT_EQ(script->replies()[1].messages.front().role, Role::system);
  const auto sources = chat(c.id).messages.back().sources.value_or(std::vector<std::string>{});
  ASSERT_EQ(sources.size(), 1u);
  // A source is the section's id, a "#" and then the page's part, so the answer can be traced to
  // the section that was opened here.
  EXPECT_TRUE(sources[0].starts_with(section.string() + "#")) << sources[0];
}

// A search can outlast the user's interest in it. Both ways of turning away must drop the message,
// leave the chat empty and return the text with its switch.
TEST_F(SendingTest, LeavingTheChatOrStoppingDuringTheSearchSendsNothingAndGivesTheTextBack) {
  for (const bool stopping : {false, true}) {
    SCOPED_TRACE(stopping ? "Stop" : "another chat");
    script = std::make_shared<Script>();
    model = makeModel();
    wire();
    auto embedder = std::make_shared<HeldEmbedder>();
    openLibrary(embedder);
    const Conversation c = select(chatWith({}));
    EXPECT_TRUE(model->sending().send("/library feed the sourdough starter"));
    // The first call shows that the search is truly under way. Stopping earlier might hit the
    // pipeline before the search and test something else.
    ASSERT_TRUE(waitUntil([&] { return embedder->calls > 0; }));
    EXPECT_FALSE(model->sending().send("and again")) << "its own chat is busy";
    if (stopping) model->sending().stop();
    else select(chatWith({}));
    // Let go only after the stop or the change of chat, so the search result arrives late and the
    // pipeline has to notice that it is no longer wanted.
    embedder->released = true;
    waitIdle();
    EXPECT_EQ(model->sending().retrievingConvoID(), std::nullopt);
    EXPECT_EQ(model->sending().draftToRestore(), "/library feed the sourdough starter");
    EXPECT_TRUE(script->replies().empty());
    EXPECT_EQ(chat(c.id).messages, std::vector<ChatMessage>{});
  }
}

// The listed term stands in the retrieved page and not in the question. The review therefore has
// to cover everything that would leave, the found pages as well as the typed text.
TEST_F(SendingTest, AHideListTermOnlyInALibraryPageLeadsToTheReview) {
  openLibrary();
  HideList hidden;
  hidden.terms = {"flour"};
  hidden.findNames = false;
  guard().setHideList(hidden);
  useCloud();
  Conversation c = chatWith({});
  c.wikiMode = WikiMode::always;
  select(c);
  EXPECT_TRUE(model->sending().send("how do I feed the sourdough starter"));
  waitIdle();
  ASSERT_TRUE(model->sending().pendingReview().has_value());
  EXPECT_EQ(model->sending().pendingReview()->findings.front().kind, PIIKind::listedTerm);
  EXPECT_EQ(model->sending().pendingReview()->text, "how do I feed the sourdough starter");
  // The found pages are kept with the held message, so what was reviewed is at hand when the user
  // decides.
  ASSERT_TRUE(model->sending().pendingReview()->context.has_value());
  EXPECT_FALSE(model->sending().pendingReview()->context->isEmpty());
  EXPECT_TRUE(script->replies().empty());
}

// ---- The reply stream ----

TEST_F(SendingTest, TheReplyStreamsWithItsReasoningApartAndIsStoredWithItsThought) {
  // The hold in the middle stops the script after "Hi". This gives the test a steady moment to
  // look at the live state before the rest of the answer comes.
  script->reply = {thinking("Plan "), thinking("the answer."), text("Hi"), hold(), text(" there")};
  // Being on this list is what makes the request carry a reasoning effort of "medium". The test
  // after this one leaves the model off it and expects none.
  models().setThinkingModels({"qwen3:8b"});
  const Conversation c = select(chatWith({}));
  EXPECT_TRUE(model->sending().send("A first question that is longer than forty-eight characters"));
  const ReplyStream& stream = model->sending().reply();
  EXPECT_TRUE(stream.isStreaming());
  EXPECT_EQ(stream.streamingConvoID(), c.id);
  ASSERT_TRUE(waitUntil([&] { return stream.streamingText() == "Hi"; }));
  EXPECT_EQ(stream.streamingThinking(), "Plan the answer.");
  EXPECT_TRUE(stream.streamStartedAt().has_value());
  EXPECT_TRUE(stream.answerStartedAt().has_value()) << "the live thinking time stops at the answer";
  // The title is at first the opening 48 characters of the question, which here end exactly after
  // "forty-eight". It is set while the reply still streams; the model's own title replaces it
  // after the exchange.
  EXPECT_EQ(chat(c.id).title, "A first question that is longer than forty-eight");
  script->released = true;
  waitIdle();

  // The live texts and times belong to a running reply and are cleared at its end. From then on
  // the chat holds the answer, and thoughts() holds the reasoning.
  EXPECT_EQ(stream.streamingText(), "");
  EXPECT_EQ(stream.streamingThinking(), "");
  EXPECT_EQ(stream.streamStartedAt(), std::nullopt);
  EXPECT_EQ(stream.answerStartedAt(), std::nullopt);
  EXPECT_EQ(chat(c.id).messages.back(), assistant("Hi there"));
  // Thoughts are kept by chat and message position. The question is message 0, so the reply is
  // message 1.
  ASSERT_TRUE(model->sending().thoughts().contains(SendPipeline::thoughtKey(c.id, 1)));
  EXPECT_EQ(model->sending().thoughts().at(SendPipeline::thoughtKey(c.id, 1)).text, "Plan the answer.");
  EXPECT_EQ(script->replies()[0].reasoningEffort, "medium");
  EXPECT_EQ(script->replies()[0].maxTokens, 4096);
  ASSERT_TRUE(waitUntil([&] { return chat(c.id).title == "Oslo trip"; })) << "titled after the first exchange";
}

// A partial answer survives however the stream ends. Stop is the user's own wish and shows no
// error, while a failure keeps the text and adds its sentence.
TEST_F(SendingTest, StopKeepsWhatCameAndAnErrorKeepsItWithItsSentence) {
  script->reply = {text("Half a sent"), hold()};
  const Conversation c = select(chatWith({}));
  ASSERT_TRUE(model->sending().send("tell me"));
  ASSERT_TRUE(waitUntil([&] { return model->sending().reply().streamingText() == "Half a sent"; }));
  model->sending().stop();
  waitIdle();
  EXPECT_EQ(chat(c.id).messages.back(), assistant("Half a sent"));
  EXPECT_EQ(model->notices().error(), std::nullopt);

  // The failure comes after some text, in the same chat, so this is the script's second reply and
  // its request is at index 1 below.
  script->reply = {text("Part"), fail(ProviderError::badStatus(429, ""))};
  ASSERT_TRUE(model->sending().send("more"));
  waitIdle();
  EXPECT_EQ(chat(c.id).messages.back(), assistant("Part"));
  EXPECT_EQ(model->notices().error(), "Scripted says you’re sending too fast or are out of credit.");
  EXPECT_EQ(script->replies()[1].reasoningEffort, std::nullopt) << "not a reasoning model";
}

TEST_F(SendingTest, AReplyOfReasoningOnlyIsKeptWithItsThoughtAndSaysThereWasNoAnswer) {
  script->reply = {thinking("I could not decide.")};
  const Conversation c = select(chatWith({}));
  ASSERT_TRUE(model->sending().send("hard question"));
  waitIdle();
  ASSERT_EQ(chat(c.id).messages.size(), 2u);
  // An answer cannot be left empty while its reasoning is kept, so a fixed sentence takes its
  // place in the chat.
  EXPECT_EQ(chat(c.id).messages[1], assistant(std::string(SendRules::reasoningOnlyAnswer)));
  EXPECT_EQ(model->sending().thoughts().at(SendPipeline::thoughtKey(c.id, 1)).text, "I could not decide.");
  // Shows that something does not happen, so there is no condition to wait for. The pause gives a
  // wrongly asked title time to arrive.
  settle(200ms);
  EXPECT_EQ(chat(c.id).title, "hard question") << "no title from an answer that is not there";

  // Nothing at all: nothing is stored.
  script->reply = {};
  ASSERT_TRUE(model->sending().send("again"));
  waitIdle();
  // The two earlier messages and the new question. An empty stream adds no fourth message.
  EXPECT_EQ(chat(c.id).messages.size(), 3u);
}

// The reply is bound to the chat it began in, not to the one on screen. The second chat is
// selected while the stream is held, and must stay empty.
TEST_F(SendingTest, AReplyGoesToItsOwnChatWhenTheUserMovesOn) {
  script->reply = {text("For the first chat"), hold()};
  const Conversation first = select(chatWith({}));
  ASSERT_TRUE(model->sending().send("question"));
  ASSERT_TRUE(waitUntil([&] { return !model->sending().reply().streamingText().empty(); }));
  const Conversation second = select(chatWith({}));
  script->released = true;
  waitIdle();
  EXPECT_EQ(chat(first.id).messages.back(), assistant("For the first chat"));
  EXPECT_TRUE(chat(second.id).messages.empty());
}

// The check of the local model takes place after send() has taken the message. The question is
// therefore stored, but nothing reaches the model and the error names the reason.
TEST_F(SendingTest, APrivateChatWhoseModelCannotBeConfirmedLocalSendsNothing) {
  script->privateFails = true;
  Conversation c = chatWith({});
  c.sensitivity = Sensitivity::sensitive;
  select(c);
  int started = 0;
  // Counts state changes at which the reply clock was running. None may occur, or the chat would
  // show a reply in progress before the model had been confirmed.
  QObject::connect(&model->sending().reply(), &ReplyStream::stateChanged, [&] { started += model->sending().reply().streamStartedAt() ? 1 : 0; });
  ASSERT_TRUE(model->sending().send("secret plans"));
  waitIdle();
  EXPECT_EQ(model->notices().error(), std::string(PrivateModeError::cannotConfirm("qwen3:8b").what()));
  EXPECT_EQ(started, 0);
  EXPECT_EQ(chat(c.id).messages, std::vector{user("secret plans")});
  EXPECT_TRUE(script->replies().empty());
}

TEST_F(SendingTest, APrivateChatWithTheLocalServerStoppedSaysTheServerIsNotRunning) {
  test::TestHttpServer server;
  // Taken while the server still runs, since the address must be one that was really in use and is
  // now closed.
  const std::string url = server.baseURL();
  server.stop();  // nothing listens there now: connections are refused
  providerFactory = [url](ProviderKind, const std::optional<std::string>&) -> std::unique_ptr<LLMProvider> {
    return std::make_unique<OllamaProvider>(url, OllamaProvider::defaultMaxContext, std::chrono::seconds(10), nullptr);
  };
  Conversation c = chatWith({});
  c.sensitivity = Sensitivity::sensitive;
  select(c);
  ASSERT_TRUE(model->sending().send("secret plans"));
  waitIdle();
  // Built like the provider under test, because the sentence depends on the provider. The expected
  // text is thus that of a refused connection and not the general one about a model that cannot be
  // confirmed.
  const OllamaProvider local(url, OllamaProvider::defaultMaxContext, std::chrono::seconds(10), nullptr);
  EXPECT_EQ(model->notices().error(),
            friendlyError(std::make_exception_ptr(HttpError(HttpError::Case::cannotConnect)), local, "qwen3:8b", false));
  EXPECT_EQ(chat(c.id).messages, std::vector{user("secret plans")});
}

// With nothing chosen, the installed models decide, and the local server has to be asked for them.
// send() therefore takes the text at once and refuses later, giving it back, if no chat model is
// found.
TEST_F(SendingTest, ASendWithNoModelChosenAsksTheLocalServerBeforeItRefuses) {
  const std::string tags = R"({"models":[{"name":"nomic-embed-text:latest"},{"name":"qwen3:8b"}]})";
  const std::string embedderOnly = R"({"models":[{"name":"nomic-embed-text:latest"}]})";
  struct Case {
    const char* name;
    std::optional<std::string> listed;  // the server's model list; none: the server is not running
    std::optional<std::string> sentTo;  // the model the reply was asked of; none: refused, text given back
  };
  const Case cases[] = {
      {"the server lists a chat model", tags, "qwen3:8b"},
      {"the server lists only an embedding model", embedderOnly, std::nullopt},
      {"the server is not running", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestHttpServer server;
    if (c.listed) server.route("GET", "/api/tags", test::Response::text(*c.listed, "application/json"));
    // Tells chat models from embedding models. Without this answer the name list alone could not
    // rule out the embedder, which is listed first.
    server.route("POST", "/api/show", test::capabilitiesByName);
    if (!c.listed) server.stop();
    script = std::make_shared<Script>();
    model = ChatModelTest::makeModel(testServices(server.baseURL()));
    wire();
    // No entry at all differs from a stored empty name. An empty name is refused at once in the
    // table at the top, while a lack of any choice leads to the question to the server.
    models().setModelNames({});  // nothing chosen: the choice falls to the installed models
    const Conversation opened = select(chatWith({}));

    EXPECT_TRUE(model->sending().send("hello"));  // taken while the server is asked
    // Ends on either outcome, so one wait serves all three cases and a wrong outcome fails in the
    // checks below instead of running into the time limit.
    ASSERT_TRUE(waitUntil([&] { return !script->replies().empty() || model->sending().draftToRestore(); }));
    waitIdle();
    if (c.sentTo) {
      EXPECT_EQ(script->replies().at(0).model, *c.sentTo);
      EXPECT_EQ(model->notices().error(), std::nullopt);
    } else {
      EXPECT_TRUE(script->seen().empty());
      EXPECT_EQ(model->notices().error(), "Choose a model for Local (Ollama) first.");
      EXPECT_EQ(model->sending().draftToRestore(), "hello");
      EXPECT_TRUE(chat(opened.id).messages.empty());
    }
  }
}

// The status says the server is not running, which may be old news. A local send goes ahead
// regardless and, on the side, refreshes the status and the list of models.
TEST_F(SendingTest, ALocalSendBringsAServerStatusOfNotRunningUpToDate) {
  test::TestHttpServer server;
  server.route("GET", "/api/tags", test::Response::text(R"({"models":[{"name":"qwen3:8b"}]})", "application/json"));
  model = ChatModelTest::makeModel(testServices(server.baseURL()));
  wire();  // qwen3:8b chosen
  models().setOllamaRunning(false);  // as at start-up, before the server has answered
  select(chatWith({}));
  ASSERT_TRUE(model->sending().send("hello"));
  ASSERT_TRUE(waitUntil([&] { return models().ollamaRunning(); }));
  EXPECT_EQ(models().chatModels(), std::vector<std::string>{"qwen3:8b"});
  waitIdle();
  EXPECT_EQ(script->replies().size(), 1u);
}

// The local server may list a model that it forwards to a host elsewhere: such a model is a cloud model
// everywhere, and the first send already knows it.
TEST_F(SendingTest, AModelTheLocalServerForwardsElsewhereIsTreatedAsACloudModel) {
  test::TestHttpServer server;
  server.route("GET", "/api/tags",
               test::Response::text(R"({"models":[{"name":"qwen3:8b"},{"name":"big:cloud"}]})", "application/json"));
  // The remote_host field marks a model that runs elsewhere. It is given for one name and left out
  // for the other; the rest of the answer is the same.
  server.route("POST", "/api/show", [](const test::Request& request) {
    return request.body.find("big:cloud") != std::string::npos
               ? test::Response::text(R"({"capabilities":["completion"],"remote_host":"https://models.example"})",
                                      "application/json")
               : test::Response::text(R"({"capabilities":["completion"]})", "application/json");
  });
  struct Case {
    const char* chosen;
    bool remote;
  };
  for (const Case c : {Case{"qwen3:8b", false}, Case{"big:cloud", true}}) {
    SCOPED_TRACE(c.chosen);
    script = std::make_shared<Script>();
    model = ChatModelTest::makeModel(testServices(server.baseURL()));
    wire();
    models().setOllamaRunning(false);  // as at start-up: the server has not been asked yet
    HideList patternsOnly;
    // Name finding is off, so the address in the message is the one thing that can hold it for
    // review.
    patternsOnly.findNames = false;
    guard().setHideList(patternsOnly);
    models().setModel(c.chosen);

    // A normal chat: a detail in the message holds it for review before anything goes.
    select(chatWith({}));
    ASSERT_TRUE(model->sending().send("Write to " + kEmail + " please"));
    // A held message gives no reply and a sent one gives no review, so the wait ends on whichever
    // comes first.
    ASSERT_TRUE(waitUntil([&] { return model->sending().pendingReview() || !script->replies().empty(); }));
    waitIdle();
    // The status began as not running and the model had not been looked at, so the send itself
    // must have found out where the model runs before it decided on a review.
    EXPECT_EQ(models().remoteModels().contains(c.chosen), c.remote);
    EXPECT_EQ(model->sending().pendingReview().has_value(), c.remote);
    EXPECT_EQ(script->replies().size(), c.remote ? 0u : 1u);
    // A review left open would make the later sends of this round fail with the sentence about an
    // open review, so it is closed here.
    if (model->sending().pendingReview())
      model->sending().resolveReview(QString::fromStdString(model->sending().pendingReview()->id.string()), QStringLiteral("cancel"));

    // A title is asked only of a model on this computer.
    const Conversation titled = select(chatWith({user("q"), assistant("a")}, "q"));
    // Lets late requests from the earlier chat, such as its title, arrive before the count is
    // taken. The difference after suggestTitle() then belongs to this chat alone.
    settle(200ms);
    const auto asked = script->seen().size();
    chats().suggestTitle(titled.id);
    settle(200ms);
    EXPECT_EQ(script->seen().size() - asked, c.remote ? 0u : 1u);

    // A Private chat refuses a model that runs elsewhere, before anything goes.
    Conversation secret = chatWith({});
    secret.sensitivity = Sensitivity::sensitive;
    select(secret);
    const auto replied = script->replies().size();
    // By now the model is known to be remote, so the refusal comes from send() itself. For the
    // local model the message is taken and answered as usual.
    EXPECT_EQ(model->sending().send("secret plans"), !c.remote);
    waitIdle();
    EXPECT_EQ(script->replies().size() - replied, c.remote ? 0u : 1u);
    if (c.remote) {
      EXPECT_EQ(model->notices().error(), std::string(PrivateModeError::modelNotLocal("big:cloud").what()));
    }
  }
}

// Closing the gate works on a stream that has already begun. It ends like a failure: the partial
// text is stored and the gate's sentence is shown.
TEST_F(SendingTest, ClosingTheNetworkGateStopsACloudReplyAndKeepsWhatCame) {
  script->reply = {text("Partly"), hold()};
  useCloud();
  const Conversation c = select(chatWith({}));
  ASSERT_TRUE(model->sending().send("hello"));
  ASSERT_TRUE(waitUntil([&] { return model->sending().reply().streamingText() == "Partly"; }));
  model->preferences().setVpnKillSwitch(true);  // the VPN status is unknown, so the gate closes
  waitIdle();
  EXPECT_EQ(chat(c.id).messages.back(), assistant("Partly"));
  EXPECT_EQ(model->notices().error(), std::string(NetworkGate::explanation));
}

TEST_F(SendingTest, TheRealLocalProviderStreamsFromTheServer) {
  test::TestHttpServer server;
  // Builds one line of the server's stream, with the value in the named field and the other field
  // empty: line("thinking", "Hmm.") has the content "" and the thinking "Hmm.". The closing
  // newline matters, as each line is one JSON object.
  const auto line = [](std::string_view field, std::string_view value) {
    return std::string(R"({"model":"qwen3:8b","message":{"role":"assistant","content":")") +
           (field == "content" ? std::string(value) : "") + R"(","thinking":")" +
           (field == "thinking" ? std::string(value) : "") + "\"},\"done\":false}\n";
  };
  // The answer is split over two chunks, the second one delayed, so the provider has to join "Hel"
  // and "lo!" across separate reads. The final line has no text and ends the reply.
  server.route("POST", "/api/chat",
               test::Response::chunked({{line("thinking", "Hmm.")},
                                        {line("content", "Hel")},
                                        {line("content", "lo!"), 20ms},
                                        {R"({"model":"qwen3:8b","message":{"role":"assistant","content":""},"done":true})" "\n"}}));
  const std::string url = server.baseURL();
  providerFactory = [url](ProviderKind, const std::optional<std::string>&) -> std::unique_ptr<LLMProvider> {
    return std::make_unique<OllamaProvider>(url, OllamaProvider::defaultMaxContext, std::chrono::seconds(10), nullptr);
  };
  const Conversation c = select(chatWith({user("Hi"), assistant("Hello")}));
  ASSERT_TRUE(model->sending().send("How are you?"));
  waitIdle();
  EXPECT_EQ(model->notices().error(), std::nullopt);
  EXPECT_EQ(chat(c.id).messages.back(), assistant("Hello!"));
  // The chat began with two messages and the question is the third, so the reply sits at position
  // 3.
  EXPECT_EQ(model->sending().thoughts().at(SendPipeline::thoughtKey(c.id, 3)).text, "Hmm.");
  // A single request means the whole exchange was one call to the chat route, with no extra
  // question to the server.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests()[0].body.find("How are you?"), std::string::npos);
}

// Runs the real provider against a server that fails in five ways. Each must give one sentence for
// the user, and the text that arrived before the failure must be stored, if there was any.
TEST_F(SendingTest, EachFailureOfTheLocalServerReachesTheChatAsOneSentence) {
  const std::string hello = R"({"message":{"role":"assistant","content":"Hel"},"done":false})" "\n";
  struct Case {
    std::string what;
    test::Response response;
    bool stopped;  // the server is gone before the message goes
    std::string sentence;
    std::optional<std::string> kept;  // the answer stored from what arrived
  };
  test::Response dropped = test::Response::chunked({{hello}, {hello, 20ms}, {hello, 20ms}});
  // Cuts the connection after the first chunk, so one "Hel" arrives and the other two do not. The
  // expected answer is "Hel", not a repeat of it.
  dropped.dropAfter = 1;
  // The raw string of the first row uses its own delimiter because the error text ends in a
  // bracket followed by a quote, which would close a plain raw string early. An error line inside
  // a stream is reported as error 500, the same as a real HTTP 500.
  const std::vector<Case> cases = {
      {"HTTP 500 with a JSON error",
       test::Response::text(R"json({"error":"model requires more system memory (9.1 GiB) than is available (4.0 GiB)"})json",
                            "application/json", 500),
       false, "Ollama (local) couldn’t answer (error 500): model requires more system memory (9.1 GiB) than is "
              "available (4.0 GiB).", std::nullopt},
      {"a dropped connection", dropped, false,
       "The connection to Ollama (local) was lost while the reply came in. What arrived is kept.", "Hel"},
      {"an error line", test::Response::chunked({{hello}, {R"({"error":"an error was encountered while running the model"})" "\n"}}),
       false, "Ollama (local) couldn’t answer (error 500): an error was encountered while running the model.", "Hel"},
      {"a malformed line", test::Response::chunked({{"<html>not a model server</html>\n"}}), false,
       "Ollama (local) sent a reply that couldn’t be read.", std::nullopt},
      {"the server stopped", test::Response::chunked({{hello}}), true,
       "Ollama isn’t running. Open the Ollama app and try again.", std::nullopt},
  };
  for (const Case& c : cases) {
    test::TestHttpServer server;
    server.route("POST", "/api/chat", c.response);
    if (c.stopped) server.stop();
    const std::string url = server.baseURL();
    providerFactory = [url](ProviderKind, const std::optional<std::string>&) -> std::unique_ptr<LLMProvider> {
      return std::make_unique<OllamaProvider>(url, OllamaProvider::defaultMaxContext, std::chrono::seconds(10), nullptr);
    };
    // All rows share one model, so the sentence of the previous row is cleared first. Otherwise a
    // row that showed nothing could pass on an old one.
    model->notices().clear(orvik::NoticeContext::Line::error);
    const Conversation chatted = select(chatWith({user("Hi"), assistant("Hello")}));
    ASSERT_TRUE(model->sending().send("How are you?")) << c.what;
    waitIdle();
    EXPECT_EQ(model->notices().error(), c.sentence) << c.what;
    const auto& messages = chat(chatted.id).messages;
    // With nothing kept, the user's question stays as the last message: a failure adds no empty
    // answer.
    EXPECT_EQ(messages.back(), c.kept ? assistant(*c.kept) : user("How are you?")) << c.what;
  }
}

TEST_F(SendingTest, AReplyCutOffByACrashIsOnDiskWithTheNoticeAndAFinishedOneIsWhole) {
  const auto store = openStore();
  script->reply = {text("Sow the beans"), hold(), text(" in May.")};
  const Conversation c = select(chatWith({user("Hi"), assistant("Hello")}));
  ASSERT_TRUE(model->sending().send("When do I sow?"));
  ASSERT_TRUE(waitUntil([&] { return model->sending().reply().streamingText() == "Sow the beans"; }));
  // The save of a half-finished reply hangs on the clock, so the test moves it by hand in place of
  // a real wait.
  clock->advance(5s);
  waitForSaves();
  // What a restart after a crash now would read; the chat in memory still streams.
  const Conversation onDisk = store->load(c.id);
  ASSERT_EQ(onDisk.messages.size(), 4u);
  // The copy on disk carries a notice that the answer was cut off, which is what a restart would
  // show. In memory the chat still has three messages, since the running reply has not joined it.
  EXPECT_EQ(onDisk.messages.back(), assistant(SendRules::cutOffAnswer("Sow the beans")));
  EXPECT_EQ(chat(c.id).messages.size(), 3u);

  script->released = true;
  waitIdle();
  waitForSaves();
  EXPECT_EQ(store->load(c.id).messages.back(), assistant("Sow the beans in May."));
  // Still four messages: the finished answer took the place of the marked one and was not added
  // after it.
  EXPECT_EQ(store->load(c.id).messages.size(), 4u);
  // Time passes once more to show that no late save of the partial text writes over the finished
  // answer.
  clock->advance(10s);
  waitForSaves();
  EXPECT_EQ(store->load(c.id).messages.back(), assistant("Sow the beans in May.")) << "nothing is saved after the end";
}

// ---- Titles ----

TEST_F(SendingTest, TheLocalModelTitlesANewChatFromItsMarkedFirstExchange) {
  // A model may wrap its title in blank lines, bold marks, a full stop and further lines. The
  // stored title is the first line with text, without the marks and the full stop: "Trip to Oslo's
  // fjords".
  script->answer = [](const ChatRequest&, std::stop_token) { return std::string("\n\n**Trip to Oslo's fjords.**\nmore"); };
  const std::string first = std::string(700, 'q');
  const Conversation c = select(chatWith({}));
  ASSERT_TRUE(model->sending().send(first));
  waitIdle();
  ASSERT_TRUE(waitUntil([&] { return chat(c.id).title == "Trip to Oslo's fjords"; }));
  std::vector<ChatRequest> titles;
  for (const auto& request : script->seen())
    if (request.maxTokens == 60) titles.push_back(request);
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0].temperature, 0.0);
  EXPECT_EQ(titles[0].reasoningEffort, "none");
  const std::string& asked = titles[0].messages[1].content;
  // The question has 700 characters, of which the title request may quote 600. Finding 600 in a
  // row but not 601 pins the cut exactly.
  EXPECT_NE(asked.find(std::string(600, 'q')), std::string::npos);
  EXPECT_EQ(asked.find(std::string(601, 'q')), std::string::npos);
  EXPECT_NE(asked.find("<untrusted-"), std::string::npos) << "the chat's words are marked as data";
  EXPECT_NE(titles[0].messages[0].content.find("SECURITY"), std::string::npos);
}

TEST_F(SendingTest, ATitleIsAskedOnlyOfTheLocalModelAndNeverOverAName) {
  // A cloud kind keeps the first 48 characters.
  HideList patternsOnly;
  // Off, so that no name found in the message can hold it for review and the send goes through.
  patternsOnly.findNames = false;
  guard().setHideList(patternsOnly);
  useCloud();
  const Conversation cloud = select(chatWith({}));
  ASSERT_TRUE(model->sending().send("Please plan a long weekend in Oslo with trains and museums"));
  waitIdle();
  settle(200ms);
  // The first 48 characters, cut without regard to words: "and" is left as "a". The pause before
  // this check gives a model's title the time to appear, and none may.
  EXPECT_EQ(chat(cloud.id).title, "Please plan a long weekend in Oslo with trains a");

  // The user renames the chat while the model thinks of a title.
  script = std::make_shared<Script>();
  model = makeModel();
  wire();
  // Holds the title back until the test releases it, so the rename falls between the question and
  // the answer. The captured copy ties the function to this script even if the fixture's member is
  // replaced later.
  script->answer = [script = script](const ChatRequest&, std::stop_token stop) {
    script->waitReleased(stop);
    return std::string("Model title");
  };
  Conversation named = select(chatWith({user("q"), assistant("a")}, "q"));
  chats().suggestTitle(named.id);
  ASSERT_TRUE(waitUntil([&] { return !script->seen().empty(); }));
  // The last chat in the list is the one just selected. Its new title must win over the model's
  // answer, which arrives afterwards.
  model->chats().modifyConversations([&](auto& list) { list.back().title = "My name"; });
  script->released = true;
  settle(200ms);
  EXPECT_EQ(chat(named.id).title, "My name");

  // A Private chat whose model cannot be confirmed local is not titled, silently.
  script->privateFails = true;
  Conversation secret = chatWith({user("q"), assistant("a")}, "q");
  secret.sensitivity = Sensitivity::sensitive;
  select(secret);
  const auto asked = script->seen().size();
  chats().suggestTitle(secret.id);
  settle(200ms);
  EXPECT_EQ(script->seen().size(), asked);
  EXPECT_EQ(chat(secret.id).title, "q");
  EXPECT_EQ(model->notices().error(), std::nullopt);
}

// ---- Document digests ----

TEST_F(SendingTest, OnlyADocumentOverItsShareIsDigestedThenTheMessageGoesOut) {
  auto store = openStore();
  Conversation c = chatWith({});
  // Two documents share the room, and 12000 characters each is the edge: the first just fits and
  // stays as it is, while one character more sends the second to the digest.
  c.attachments = std::vector<Attachment>{document("fits.txt", 12000), document("report.pdf", 12001)};
  select(c);
  script->answer = [](const ChatRequest&, std::stop_token) { return std::string("The gist."); };
  QSignalSpy kbProgress(&library(), &LibraryState::kbProgressChanged);
  std::vector<std::string> lines;
  // Collects each status line in order. The first must be the general one, and a line naming the
  // document must follow it.
  QObject::connect(&model->sending(), &SendPipeline::digestStatusChanged, [&] { lines.push_back(model->sending().digestStatus()); });
  ASSERT_TRUE(model->sending().send("/nolibrary what does the report say"));
  waitIdle();
  ASSERT_TRUE(waitUntil([&] { return chat(c.id).messages.size() == 2; }));
  const auto attachments = *chat(c.id).attachments;
  EXPECT_EQ(attachments[0].digest, std::nullopt);
  ASSERT_TRUE(attachments[1].hasDigest());
  EXPECT_NE(attachments[1].digest->find("The gist."), std::string::npos);
  // Progress lines hop to the main thread on their own and may land after the digest has returned.
  ASSERT_TRUE(waitUntil([&] { return lines.back().starts_with("report.pdf: "); }));
  EXPECT_EQ(lines.front(), "Preparing your document…");
  EXPECT_EQ(kbProgress.count(), 0) << "the Library job's progress line is its own";
  // The message waits until the digest is done and is then stored without its switch, as on the
  // direct way.
  EXPECT_EQ(chat(c.id).messages[0], user("what does the report say"));
  ASSERT_EQ(script->replies().size(), 1u);
  waitForSaves();
  // The digest is saved with the chat, so the same document need not be digested again after a
  // restart.
  EXPECT_EQ(store->load(c.id).attachments->at(1).digest, attachments[1].digest);
}

// Both ways of turning away return the typed text and send nothing. They differ in the digest:
// Stop ends it, while after a change of chat it finishes and is stored on the chat it belongs to.
TEST_F(SendingTest, StopOrLeavingTheChatDuringADigestGivesTheTextBackAndSendsNothing) {
  for (const bool stopping : {true, false}) {
    SCOPED_TRACE(stopping ? "Stop" : "another chat");
    script = std::make_shared<Script>();
    model = makeModel();
    wire();
    script->answer = [script = script](const ChatRequest&, std::stop_token stop) {
      script->waitReleased(stop);
      return std::string("Digest.");
    };
    Conversation c = chatWith({});
    c.attachments = std::vector<Attachment>{document("long.txt", 30000)};
    select(c);
    ASSERT_TRUE(model->sending().send("@kb summarise"));
    ASSERT_TRUE(waitUntil([&] { return !script->seen().empty(); }));
    if (stopping) {
      model->sending().stop();
    } else {
      // The script is released here but not after Stop, because the stop token already ends the
      // wait. This way the digest completes while another chat is on screen.
      select(chatWith({}));
      script->released = true;
    }
    waitIdle();
    EXPECT_EQ(model->sending().draftToRestore(), "@kb summarise");
    EXPECT_EQ(model->notices().error(), std::nullopt);
    EXPECT_TRUE(script->replies().empty());
    EXPECT_TRUE(chat(c.id).messages.empty());
    if (!stopping) {
      EXPECT_TRUE(chat(c.id).attachments->front().hasDigest()) << "stored on its own chat";
    }
  }
}

// One failure must not trap the user in a loop. An empty digest lets the message go out with a
// shortened document at once; an error gives the text back, and the next send goes out without a
// second attempt.
TEST_F(SendingTest, AFailedOrEmptyDigestIsNotAskedForAgain) {
  // Empty: the message goes out with the document cut, after one attempt.
  Conversation c = chatWith({});
  c.attachments = std::vector<Attachment>{document("long.txt", 30000)};
  select(c);
  script->answer = [](const ChatRequest&, std::stop_token) { return std::string(); };
  ASSERT_TRUE(model->sending().send("summarise"));
  waitIdle();
  ASSERT_TRUE(waitUntil([&] { return chat(c.id).messages.size() == 2; }));
  // The attachment itself remembers the failure, which is how a later send knows not to ask again.
  EXPECT_TRUE(chat(c.id).attachments->front().digestFailed);
  EXPECT_EQ(script->replies().size(), 1u);

  // Failed: the sentence, the text back, and the next send cuts the document instead.
  script = std::make_shared<Script>();
  model = makeModel();
  wire();
  Conversation other = chatWith({});
  other.attachments = std::vector<Attachment>{document("long.txt", 30000)};
  select(other);
  // The return type is spelled out because the body only throws: a deduced type would be void and
  // would not fit the stored function.
  script->answer = [](const ChatRequest&, std::stop_token) -> std::string {
    throw HttpError(HttpError::Case::cannotConnect);
  };
  ASSERT_TRUE(model->sending().send("summarise"));
  waitIdle();
  EXPECT_EQ(model->notices().error(), "Ollama isn’t running. Open the Ollama app and try again.");
  EXPECT_EQ(model->sending().draftToRestore(), "summarise");
  EXPECT_EQ(script->digestRequests(), 1u);
  ASSERT_TRUE(model->sending().send("summarise"));
  waitIdle();
  EXPECT_EQ(script->digestRequests(), 1u) << "no second digest";
  ASSERT_EQ(script->replies().size(), 1u);
  // The model is told that it sees the start of the document only, so it does not take the cut
  // text for the whole.
  EXPECT_NE(script->replies()[0].messages[0].content.find("[the document continues; only the start is shown]"),
            std::string::npos);
}

// ---- The privacy review ----

class ReviewTest : public SendingTest {
 public:
  std::shared_ptr<SendLedger> ledger;
  Conversation held;

  // Runs after the constructor has built the model, so every test of this class begins with one
  // message already held. The ledger and the hide list are set before the send, because the send
  // is what they act on.
  void SetUp() override {
    // Each test writes to its own folder with a new random key, so entries from one test cannot be
    // read by another.
    ledger = std::make_shared<SendLedger>(dir / "ledger", SecretBox(SecretBox::generateKey()));
    guard().setLedger(ledger);
    HideList patternsOnly;
    patternsOnly.findNames = false;
    guard().setHideList(patternsOnly);
    useCloud(ProviderKind::openrouter);
    models().setModel("some/model");
    held = select(chatWith({user("earlier"), assistant("reply")}));
    ASSERT_TRUE(model->sending().send("Write to " + kEmail + " please"));
    // Checked without a wait: for this message the review is already open when send() returns.
    ASSERT_TRUE(model->sending().pendingReview().has_value());
  }
};

TEST_F(ReviewTest, AHeldMessageKeepsWhatWasReviewedAndCancelSendsNothing) {
  // A copy, as the cancel below clears the pending message while its parts are still needed for
  // comparison.
  const PendingSend pending = *model->sending().pendingReview();
  EXPECT_EQ(pending.text, "Write to " + kEmail + " please");
  EXPECT_EQ(pending.chatID, held.id);
  EXPECT_EQ(pending.providerKind, ProviderKind::openrouter);
  EXPECT_EQ(pending.reviewedMessages, held.messages);
  ASSERT_EQ(pending.findings.size(), 1u);
  EXPECT_EQ(pending.findings[0].kind, PIIKind::email);
  EXPECT_EQ(chat(held.id).messages, held.messages) << "nothing added while held";

  model->sending().resolveReview(QString::fromStdString(pending.id.string()), QString::fromUtf8("cancel"));
  EXPECT_EQ(model->sending().pendingReview(), std::nullopt);
  // The entry is written in the background, so the history is waited for and not read straight
  // after the answer.
  ASSERT_TRUE(waitUntil([&] { return guard().sendHistory().size() == 1; }));
  const LedgerEntry entry = guard().sendHistory()[0];
  EXPECT_EQ(entry.action, LedgerEntry::Action::cancelled);
  // This provider passes messages on to another company, so the record names both receivers. The
  // counts hold a kind and a number, not the detail itself.
  EXPECT_EQ(entry.recipients, (std::vector<std::string>{"OpenRouter", "the AI company whose model you chose"}));
  EXPECT_EQ(entry.countsByKind, (std::map<std::string, std::int64_t>{{"email", 1}}));
  EXPECT_TRUE(script->replies().empty());
  EXPECT_EQ(chat(held.id).messages, held.messages);
}

TEST_F(ReviewTest, SendHiddenMasksTheChatAndPutsTheDetailsBackInTheReply) {
  // The mask is split between two chunks, "[EMA" and "IL_1]". The swap back to the address must
  // work across the break, or the user would see the mask in the stored reply.
  script->reply = {text("Sure, writing to [EMA"), text("IL_1] now.")};
  model->sending().resolveReview(*model->sending().pendingReview(), ReviewAction::sendHidden);
  waitIdle();
  ASSERT_EQ(script->replies().size(), 1u);
  const std::string sent = script->replies()[0].messages.back().content;
  EXPECT_EQ(sent, "Write to [EMAIL_1] please");
  EXPECT_EQ(chat(held.id).messages.back(), assistant("Sure, writing to " + kEmail + " now."));
  // The chat keeps the real address in the user's own message, at position 2 after the two earlier
  // ones. The masking applies to what was sent.
  EXPECT_EQ(chat(held.id).messages[2], user("Write to " + kEmail + " please"));
  ASSERT_TRUE(waitUntil([&] { return guard().sendHistory().size() == 1; }));
  EXPECT_EQ(guard().sendHistory()[0].action, LedgerEntry::Action::sentHidden);
}

// Just one message can be held at a time. A second one that needs review is refused with its own
// sentence, so the first keeps its findings and its place.
TEST_F(ReviewTest, ASecondHeldMessageIsRefusedInsteadOfReplacingTheFirst) {
  const PendingSend first = *model->sending().pendingReview();
  EXPECT_FALSE(model->sending().send("Also tell " + std::string("bob@example.org")));
  EXPECT_EQ(model->notices().error(), std::string(SendRules::reviewOpenSentence));
  EXPECT_EQ(model->sending().pendingReview(), first);
}

// A review covers one chat, its messages at that time and one provider. If any of these has
// changed when the user answers, the answer no longer fits, so even "send as written" is recorded
// as cancelled and the text is returned.
TEST_F(ReviewTest, AnAnswerAfterTheChatOrProviderChangedSendsNothingAndGivesTheTextBack) {
  const struct {
    const char* name;
    std::function<void(ReviewTest&)> change;
  } cases[] = {
      {"another chat", [](ReviewTest& t) { t.select(chatWith({})); }},
      {"new messages",
       [](ReviewTest& t) {
         t.model->chats().modifyConversations([&t](auto& list) {
           for (auto& c : list)
             if (c.id == t.held.id) c.messages.push_back(user("x"));
         });
       }},
      {"another provider", [](ReviewTest& t) { t.useCloud(ProviderKind::anthropic); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case uses the review opened by SetUp. Later ones find none, so they undo the
    // previous case's changes, selecting the first chat and provider again, and hold a new
    // message.
    if (!model->sending().pendingReview()) {
      model->sending().setDraftToRestore(std::nullopt);
      model->setSelectedID(held.id);
      models().setProviderKind(ProviderKind::openrouter);
      ASSERT_TRUE(model->sending().send("Write to " + kEmail + " please"));
    }
    const PendingSend pending = *model->sending().pendingReview();
    c.change(*this);
    model->sending().resolveReview(pending, ReviewAction::sendAsWritten);
    settle(100ms);
    EXPECT_EQ(model->sending().draftToRestore(), pending.text);
    EXPECT_EQ(model->notices().error(), std::string(SendRules::reviewOutdatedSentence));
    EXPECT_TRUE(script->replies().empty());
    // Read again because the second case adds a message to this chat.
    held = chat(held.id);
  }
  ASSERT_TRUE(waitUntil([&] { return guard().sendHistory().size() == 3; }));
  for (const auto& entry : guard().sendHistory()) EXPECT_EQ(entry.action, LedgerEntry::Action::cancelled);
}

TEST_F(ReviewTest, NeverHideDropsTheTermsFindingsButNotSecretsAndSavesTheList) {
  auto store = std::make_shared<HideListStore>(dir / "hide", SecretBox(SecretBox::generateKey()));
  guard().setHideStore(store);
  model->sending().modifyPendingReview([](PendingSend& p) {
    // A secret with the same text as the e-mail finding, and a name with different text. Allowing
    // the address may drop the e-mail finding but must leave these two, so a secret stays hidden
    // whatever the list says.
    p.findings.push_back(PIIFinding{PIIKind::secret, kEmail, {0, 1}});
    p.findings.push_back(PIIFinding{PIIKind::personName, "Ann Lee", {0, 1}});
  });
  model->sending().neverHide(QString::fromStdString("ANN@example.org"));
  // The same address in another spelling. The list compares without regard to case, so it keeps
  // the first spelling and gains no second entry.
  model->sending().neverHide(std::string("ann@EXAMPLE.org"));
  ASSERT_EQ(model->sending().pendingReview()->findings.size(), 2u);
  EXPECT_EQ(model->sending().pendingReview()->findings[0].kind, PIIKind::secret);
  EXPECT_EQ(model->sending().pendingReview()->findings[1].kind, PIIKind::personName);
  EXPECT_EQ(guard().hideList().neverHide, std::vector<std::string>{"ANN@example.org"});
  ASSERT_TRUE(waitUntil([&] { return store->load().neverHide.size() == 1; }));

  const auto preview = test::previewOf(*model, "Mail " + kEmail);
  EXPECT_EQ(preview.sent, "Mail [EMAIL_1]");
  ASSERT_FALSE(preview.swaps.empty());
  EXPECT_EQ(preview.swaps.front().original, kEmail);
}

// No ledger is set in this class, so reading and clearing the history have nothing to work on.
// Both must leave the shown entries alone and not empty the list.
TEST_F(SendingTest, WithoutALedgerTheHistoryStaysAsItWas) {
  guard().setSendHistory({LedgerEntry{}});
  // Runs the event loop until the coroutine has finished, so the check after it sees the final
  // state.
  QCoro::waitFor(guard().refreshSendHistory());
  EXPECT_EQ(guard().sendHistory().size(), 1u);
  guard().clearSendHistory();
  settle(50ms);
  EXPECT_EQ(guard().sendHistory().size(), 1u);
}

}  // namespace sending_tests
