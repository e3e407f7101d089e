// The send pipeline's state on its own, with a context and a host of the test's: what it takes and refuses,
// Stop handing the message back, the privacy review's answer, and the notification rules of its state.
#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QSignalSpy>

#include <chrono>
#include <functional>

#include "Base/NoChats.hpp"
#include "ChatModelFixture.hpp"
#include "NoticeLog.hpp"
#include "Chat/SendState.hpp"
#include "Sending/SendRules.hpp"

namespace orvik::test {
namespace {

using namespace sundrelane;

// The open chats as a plain list: saving only counts.
class ListedChats final : public NoChats {
 public:
  ConversationList list;
  int saves = 0;
  int attachStops = 0;

  const ConversationList& conversations() const override { return list; }
  // The list is replaced without a signal, so a test sees SendState's own notifications and none
  // from the chats.
  void setConversations(ConversationList chats) override { list = std::move(chats); }
  void modifyConversations(const std::function<void(ConversationList&)>& edit) override { edit(list); }
  void saveConversation(Conversation) override { ++saves; }
  // Succeeds at once and leaves `saves` alone; that counter covers saveConversation and persist.
  QCoro::Task<JobResult<void>> saveAndWait(Conversation) override { co_return JobResult<void>(std::monostate{}); }
  void persist(const Conversation&) override { ++saves; }
  void stopAttaching() override { ++attachStops; }
};

// A cloud kind whose API key is read a moment later, so that a send waits for it.
class CloudModels final : public ModelSource {
 public:
  CloudModels() : ModelSource(nullptr) {}
  ProviderKind providerKind() const override { return ProviderKind::anthropic; }
  // The sleep suspends the coroutine, so send has to return before the key is known. That gives
  // tests a moment in which the message is waiting and can be stopped. The result is then nullopt,
  // so a message left to run ends with the missing-key sentence.
  QCoro::Task<std::optional<std::string>> apiKey(ProviderKind) override {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return std::nullopt;
  }
};

// Stands in for the app around SendState: it supplies the open chat, the chats and the models, and
// keeps what SendState hands out (agent goals, ledger entries, the hide list) for the tests to
// read.
class TestSendHost final : public SendHost {
 public:
  ListedChats listed;
  CloudModels cloud;
  std::optional<Uuid> selected;
  std::vector<std::string> agentGoals;
  std::vector<LedgerEntry> recorded;
  HideList list;

  std::optional<Uuid> selectedID() const override { return selected; }
  // The interface's getter is const but returns a mutable reference, hence the cast; the same
  // holds for models().
  Chats& chats() const override { return const_cast<ListedChats&>(listed); }
  ModelSource& models() const override { return const_cast<CloudModels&>(cloud); }
  void lockWhenLeft(const Uuid&) override {}
  void openAgent(const std::string& goal) override { agentGoals.push_back(goal); }
  bool takesLibraryCommands() const override { return false; }
  std::vector<std::string> sectionNames() const override { return {}; }
  bool runLibraryCommand(const WikiCommand&, const std::string&) override { return false; }
  std::vector<RetrievalSource> librarySources() override { return {}; }
  const HideList& hideList() const override { return list; }
  bool hideListFailed() const override { return false; }
  // Stored where hideList() reads it, so a saved term counts from the next look at the list.
  void saveHideList(HideList saved) override { list = std::move(saved); }
  void recordSend(LedgerEntry entry) override { recorded.push_back(std::move(entry)); }
  void answerGrew(const std::string&) override {}
  void answerStored(const std::string&) override {}
};

class SendStateTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTimers::Clock> clock = std::make_shared<FakeTimers::Clock>();
  TestSendHost host;
  NoticeLog log;
  // A reference into `log`, so sentences reported through the context show up here without being
  // copied.
  std::vector<std::string>& errors = log.errors;
  // Must stay below `clock`, `host` and `log`: members are initialised in order of declaration and
  // makeState uses all three. They are destroyed in reverse, so the SendState goes before the host
  // it refers to.
  std::unique_ptr<SendState> sending = makeState();

  std::unique_ptr<SendState> makeState() {
    AppContext context = log.context();
    // The timers are replaced before the context is moved into the state, so its timers run on the
    // fake clock.
    context.timers = std::make_shared<FakeTimers>(clock);
    auto state = std::make_unique<SendState>(std::move(context), host);
    return state;
  }

  // Opens a chat holding `messages`.
  Conversation open(std::vector<ChatMessage> messages = {}) {
    Conversation chat = chatWith(std::move(messages));
    host.listed.list.push_back(chat);
    host.selected = chat.id;
    // The returned chat is a copy: later changes to host.listed.list do not reach it, so a test
    // can use it as a snapshot.
    return chat;
  }
};

TEST_F(SendStateTest, WhatSendRefusesAndTakes) {
  EXPECT_FALSE(sending->send("Hello")) << "no open chat";
  const Conversation chat = open();
  EXPECT_FALSE(sending->send("   \n")) << "nothing typed";
  // True means that the input was taken, not that a message went out. The command word is stripped
  // and the rest becomes the agent's goal.
  EXPECT_TRUE(sending->send("/agent Sort the mail"));
  EXPECT_EQ(host.agentGoals, std::vector<std::string>{"Sort the mail"});

  // Another chat's message on its way: this one is refused, and told why.
  sending->setWaitingConvoID(Uuid::random());
  EXPECT_FALSE(sending->send("Hello"));
  EXPECT_EQ(errors, std::vector<std::string>{std::string(SendRules::busySentence)});
  // Its own chat's: refused without a sentence, as the chat shows why.
  sending->setWaitingConvoID(chat.id);
  EXPECT_FALSE(sending->send("Hello"));
  EXPECT_EQ(errors.size(), 1u);
  // Without this the next send would still be refused as busy.
  sending->setWaitingConvoID(std::nullopt);

  // A cloud kind's key is read first: the message is taken and waits meanwhile.
  QSignalSpy underWay(sending.get(), &SendPipeline::sendUnderWayChanged);
  EXPECT_TRUE(sending->send("Hello"));
  // Checked before the event loop runs again, so the key read is still suspended: the message
  // already counts as under way and names its chat.
  EXPECT_TRUE(sending->sendUnderWay());
  EXPECT_EQ(sending->waitingConvoID(), chat.id);
  EXPECT_EQ(underWay.count(), 1);
  ASSERT_TRUE(waitUntil([&] { return !sending->sendUnderWay(); }));
  // No key: the message comes back with the sentence that says so.
  EXPECT_EQ(sending->draftToRestore(), std::string("Hello"));
  // back() is used because the busy sentence from above is still the first entry.
  EXPECT_EQ(errors.back(), missingKeySentence(ProviderKind::anthropic));
}

TEST_F(SendStateTest, StopGivesTheWaitingMessageBackWithoutASentence) {
  open();
  ASSERT_TRUE(sending->send("Plan the week"));
  // Called while the key is still being read. The message is handed back when that wait ends, so
  // the draft is polled for below.
  sending->stop();
  EXPECT_EQ(host.listed.attachStops, 1);
  ASSERT_TRUE(waitUntil([&] { return sending->draftToRestore().has_value(); }));
  EXPECT_EQ(sending->draftToRestore(), std::string("Plan the week"));
  EXPECT_FALSE(sending->sendUnderWay());
  // This tells a stop from a missing key: both hand the message back, but the missing key would
  // also leave a sentence here.
  EXPECT_TRUE(errors.empty());
}

TEST_F(SendStateTest, AReviewAnswerClosesTheReviewAndIsCounted) {
  const Conversation chat = open({user("Hi"), assistant("Hello")});
  // The review keeps the chat's two messages as they were when it was held; the comparison further
  // down depends on them. The finding's range {5, 4} is start and length: "Call " takes five
  // characters and "Anna" four.
  const PendingSend held{Uuid::random(), "Call Anna", {PIIFinding{PIIKind::personName, "Anna", {5, 4}}},
                         std::nullopt, chat.id, ProviderKind::anthropic, chat.messages, "", {}};
  sending->setPendingReview(held);
  sending->resolveReview(QString::fromStdString(Uuid::random().string()), QStringLiteral("cancel"));
  EXPECT_EQ(sending->pendingReview(), held) << "an answer for another review changes nothing";

  sending->resolveReview(QString::fromStdString(held.id.string()), QStringLiteral("cancel"));
  EXPECT_EQ(sending->pendingReview(), std::nullopt);
  ASSERT_EQ(host.recorded.size(), 1u);
  EXPECT_EQ(host.recorded[0].action, LedgerEntry::Action::cancelled);
  // Cancelling the review by itself does not put the text back in the composer, unlike the
  // outdated case below.
  EXPECT_EQ(sending->draftToRestore(), std::nullopt);

  // Sending what the chat no longer matches: nothing goes, the text comes back, the answer counts as cancelled.
  sending->setPendingReview(held);
  // The chat now has three messages while the held review still lists two, so the review is out of
  // date when it is answered.
  host.listed.list[0].messages.push_back(user("Meanwhile"));
  sending->resolveReview(QString::fromStdString(held.id.string()), QStringLiteral("sendHidden"));
  EXPECT_EQ(sending->pendingReview(), std::nullopt);
  ASSERT_EQ(host.recorded.size(), 2u);
  EXPECT_EQ(host.recorded[1].action, LedgerEntry::Action::cancelled);
  EXPECT_EQ(sending->draftToRestore(), std::string("Call Anna"));
  EXPECT_EQ(errors.back(), std::string(SendRules::reviewOutdatedSentence));
}

TEST_F(SendStateTest, NeverHidingATermSavesTheListAndDropsItsFindings) {
  const Conversation chat = open();
  sending->setPendingReview(PendingSend{Uuid::random(), "Call Anna", {PIIFinding{PIIKind::personName, "Anna", {5, 4}}},
                                        std::nullopt, chat.id, ProviderKind::anthropic, {}, "", {}});
  sending->neverHide(QStringLiteral("Anna"));
  EXPECT_EQ(host.list.neverHide, std::vector<std::string>{"Anna"});
  // The finding goes but the review stays open: the message still needs the user's answer even
  // with nothing left to flag.
  ASSERT_TRUE(sending->pendingReview().has_value());
  EXPECT_TRUE(sending->pendingReview()->findings.empty());
}

TEST_F(SendStateTest, AnEqualDigestLineIsStoredWithoutNotification) {
  QSignalSpy text(sending.get(), &SendPipeline::digestStatusChanged);
  sending->setDigestStatus("");
  sending->setDigestStatus("Hello");
  sending->setDigestStatus("Hello");
  // Three calls give one signal: the empty line equals the starting value, "Hello" changes it, and
  // the second "Hello" is equal again.
  EXPECT_EQ(text.count(), 1);
}

TEST_F(SendStateTest, TheReplyStreamSignalsEachStepOnceAndABatchOfEventsOnce) {
  ReplyStream& reply = sending->reply();
  QSignalSpy state(&reply, &ReplyStream::stateChanged);
  QSignalSpy text(&reply, &ReplyStream::textChanged);
  const Uuid chat = Uuid::random();
  reply.apply({StreamEvent::text("too early")});
  EXPECT_EQ(reply.streamingText(), "") << "events before the stream opened are dropped";
  reply.begin(chat);
  EXPECT_EQ(state.count(), 1);
  // The function given to open turns raw pieces into shown text; here it passes them through
  // unchanged, so the expected strings below are the plain joined pieces.
  reply.open([](std::string_view piece) { return std::string(piece); }, currentDate());
  // begin and open are separate steps with one state signal each, 1 + 1 = 2, and neither touches
  // the text.
  EXPECT_EQ(state.count(), 2);
  EXPECT_EQ(text.count(), 0);
  reply.apply({StreamEvent::thinking("Let "), StreamEvent::thinking("me see."), StreamEvent::text("Sow "),
               StreamEvent::text("beans.")});
  // Four events in one apply make one text signal. Thinking and answer pieces are gathered
  // separately, each in the order they came.
  EXPECT_EQ(text.count(), 1);
  EXPECT_EQ(reply.streamingThinking(), "Let me see.");
  EXPECT_EQ(reply.streamingText(), "Sow beans.");
  EXPECT_TRUE(reply.answerStartedAt().has_value());
  reply.apply({});
  EXPECT_EQ(text.count(), 1);
  {
    // The inner scope matters: the signals go out when `batch` is destroyed. end() changes the
    // stream at once, so isStreaming() is already false while the state count is still 2. Leaving
    // the scope brings the state count to 3 and the text count to 2.
    ReplyStream::Batch batch(reply);
    reply.end();
    EXPECT_EQ(state.count(), 2) << "held while the batch lasts";
    EXPECT_FALSE(reply.isStreaming());
  }
  EXPECT_EQ(state.count(), 3);
  EXPECT_EQ(text.count(), 2);
  reply.end();
  EXPECT_EQ(state.count(), 3) << "nothing changed";
  EXPECT_EQ(reply.streamingConvoID(), std::nullopt);
  EXPECT_EQ(reply.streamStartedAt(), std::nullopt);
}

TEST_F(SendStateTest, ModifyAccessOfThePendingReviewNotifiesOnceAndOnlyWhileOneIsHeld) {
  QSignalSpy spy(sending.get(), &SendPipeline::pendingReviewChanged);
  sending->modifyPendingReview([](PendingSend& held) { held.findings.clear(); });
  // With no review held there is nothing to edit, so no signal is sent.
  EXPECT_EQ(spy.count(), 0);
  sending->setPendingReview(PendingSend{Uuid::random(), "Call Anna", {}, std::nullopt, Uuid::random(),
                                ProviderKind::anthropic, {}, {}, {}});
  sending->modifyPendingReview([](PendingSend& held) {
    held.findings.push_back(PIIFinding{PIIKind::personName, "Anna", {5, 4}});
  });
  // One signal for setting the review and one for the edit; the first modify call, made with
  // nothing held, adds none.
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(sending->pendingReview()->findings.size(), 1u);
}

}  // namespace
}  // namespace orvik::test
