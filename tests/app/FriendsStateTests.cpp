// The practice friends' state made from a host of the test's own, without an app model or a window: the
// user's messages, the friends' answers from a scripted local model, their topics, and what reaches the
// sealed file.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChatModelFixture.hpp"
#include "GatedProvider.hpp"
#include "Friends/FriendsState.hpp"
#include "Mail/MailTestError.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "core/Retrieval/ScriptedProvider.hpp"

namespace friends_state_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// A host with a chosen model and one local provider the test scripts (or none).
class FakeHost final : public FriendsHost {
 public:
  // Both fields are open to the tests, which change them between sends to take away the model or
  // the provider.
  std::string chosen = "friend-model";
  std::shared_ptr<LLMProvider> provider;

  std::string replyModel() const override { return chosen; }
  std::shared_ptr<LLMProvider> localProvider(const std::string&) const override { return provider; }
};

class FriendsStateTest : public ::testing::Test {
 protected:
  TempDir dir;
  // One key for the whole test: onDisk() opens the file through a second store, which can read it
  // only with the key it was sealed with.
  SecretBox box{SecretBox::generateKey()};
  FakeHost host;
  // Declared after the folder and the host, so it is destroyed before them and does not outlive
  // the host it was given.
  std::unique_ptr<FriendsState> friends = std::make_unique<FriendsState>(host, nullptr);
  Uuid ned, vera;          // the chats: Ned's holds the greeting, Vera's is empty
  Uuid nedID, veraID;      // the friends
  std::shared_ptr<GatedProvider> gate;

  void SetUp() override {
    friends->open(std::make_shared<FriendsStore>(dir.path(), box));
    // Nothing was read from disk, so the state holds the starting friends. The ids below are taken
    // from them and have to be read after this call.
    friends->friendsRead(std::nullopt);
    ned = friends->friendsBox().chats[0].id;
    vera = friends->friendsBox().chats[1].id;
    nedID = friends->friendsBox().friends[0].id;
    veraID = friends->friendsBox().friends[1].id;
  }
  void TearDown() override {
    // A held call sleeps in a loop that does not look at its stop token, so only a higher limit
    // lets its thread go on.
    if (gate) gate->open();
  }
  // The host's provider from now on: `replies` from a local or cloud model, the first `allowed` calls let
  // through at once.
  std::shared_ptr<ScriptedProvider> script(std::vector<ScriptedProvider::Reply> replies, int allowed = 1000,
                                           bool local = true, bool confirms = true) {
    auto scripted = std::make_shared<ScriptedProvider>(local, std::move(replies), confirms);
    // Once the pointer is replaced the test can no longer raise the old gate's limit, so calls
    // still held there are let through first.
    if (gate) gate->open();
    gate = std::make_shared<GatedProvider>(scripted, allowed);
    host.provider = gate;
    // Returns the inner provider, not the gate, because that is where requests and privacy checks
    // are counted.
    return scripted;
  }
  const FriendChat& chat(const Uuid& id) const {
    const auto& chats = friends->friendsBox().chats;
    // The result is used without a check for the end, so the id must belong to a chat in the box.
    // The reference should not be kept across a change to the box.
    return *std::find_if(chats.begin(), chats.end(), [&](const FriendChat& c) { return c.id == id; });
  }
  std::vector<std::string> textsIn(const FriendChat& chat) const {
    std::vector<std::string> texts;
    for (const FriendMessage& message : chat.messages) texts.push_back(message.text);
    return texts;
  }
  // A chat counts as waiting until its topics request is done too, not just until the answer is
  // posted.
  bool idle() const { return friends->friendsWaiting().empty(); }
  // What the sealed file holds once every write has finished; nothing without a file.
  std::optional<FriendsBox> onDisk() {
    // A test may already have destroyed the state, and then there is no save left to wait for.
    // Loading through a new store makes sure the result comes from the file and not from memory.
    EXPECT_TRUE(waitUntil([&] { return !friends || !friends->isSaving(); }));
    return FriendsStore(dir.path(), box).load();
  }
  // The box in memory as the file keeps it: dates in whole seconds.
  FriendsBox stored() const {
    FriendsBox kept = friends->friendsBox();
    // Messages posted during a test can carry fractions of a second. Without rounding down, a date
    // of 5.7 seconds would never equal the 5 read back from the file.
    for (FriendChat& c : kept.chats)
      for (FriendMessage& message : c.messages) message.date = std::chrono::floor<std::chrono::seconds>(message.date);
    return kept;
  }
  const FriendChat& storedChat(const FriendsBox& saved, const Uuid& id) const {
    return *std::find_if(saved.chats.begin(), saved.chats.end(), [&](const FriendChat& c) { return c.id == id; });
  }
};

}  // namespace

TEST_F(FriendsStateTest, ASentMessageIsSavedAtOnceAndTheAnswerBeforeItsTopicsAreAskedFor) {
  // With a limit of 0 even the first call is held, so the test can look at the state before any
  // answer. The replies also check the cleaning: the leading "Vera: " is dropped and "Plans"
  // becomes "plans".
  const auto scripted = script({std::string("Vera: Friday works, I'll book."), std::string(R"({"topics":["Plans"]})")}, 0);
  friends->sendFriendMessage("  Lunch on Friday?\n", vera);
  EXPECT_EQ(textsIn(chat(vera)), std::vector<std::string>{"Lunch on Friday?"});
  EXPECT_EQ(chat(vera).messages[0].fromFriend, std::nullopt);
  EXPECT_EQ(friends->friendsWaiting(), std::set<Uuid>{vera});
  // The answer is still held here, so the user's message must have been saved on its own.
  EXPECT_EQ(textsIn(storedChat(*onDisk(), vera)), std::vector<std::string>{"Lunch on Friday?"});

  // Lets the answer through and holds the topics request at its privacy check. The chat therefore
  // has two messages and is still waiting.
  gate->allowed = 1;
  ASSERT_TRUE(waitUntil([&] { return chat(vera).messages.size() == 2; }));
  // The answer is on disk while the topics are still being written.
  EXPECT_EQ(textsIn(storedChat(*onDisk(), vera)),
            (std::vector<std::string>{"Lunch on Friday?", "Friday works, I'll book."}));
  EXPECT_EQ(friends->friendsWaiting(), std::set<Uuid>{vera});

  gate->allowed = 2;
  ASSERT_TRUE(waitUntil([&] { return idle(); }));
  EXPECT_EQ(chat(vera).messages[1].fromFriend, veraID);
  EXPECT_EQ(chat(vera).topics, std::vector<std::string>{"plans"});
  EXPECT_EQ(chat(vera).unread, 1);
  EXPECT_EQ(friends->friendsMessage(), std::nullopt);
  EXPECT_EQ(onDisk(), stored());
  const auto requests = scripted->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].model, "friend-model");
  // The answer may take up to 300 tokens and the list of topics 120.
  EXPECT_EQ(requests[0].maxTokens, 300);
  EXPECT_EQ(requests[1].maxTokens, 120);
  // Privacy is checked once before each request, not once per message sent.
  EXPECT_EQ(scripted->privacyChecks(), 2);
}

TEST_F(FriendsStateTest, TheAnswerOutlivesAQuitOrAFailedTopicsRequest) {
  for (const bool quits : {true, false}) {
    SCOPED_TRACE(quits ? "the app quits while the topics are written" : "the topics request fails");
    // The second pass needs a new state. TearDown() frees a call held in the first pass, and
    // SetUp() attaches a store and reads the new state's chat and friend ids.
    TearDown();
    friends = std::make_unique<FriendsState>(host, nullptr);
    SetUp();
    // When quitting, the limit of 1 lets the answer through and holds the topics call. Otherwise
    // both calls run and the second one throws.
    script({std::string("Sure!"), std::make_exception_ptr(ProviderError::invalidResponse())}, quits ? 1 : 1000);
    friends->sendFriendMessage("Coming?", vera);
    ASSERT_TRUE(waitUntil([&] { return chat(vera).messages.size() == 2; }));
    if (quits) {
      // The save has to finish before the state is destroyed, as the test is about an answer
      // already written when the app goes.
      EXPECT_TRUE(waitUntil([&] { return !friends->isSaving(); }));
      friends.reset();
    } else {
      ASSERT_TRUE(waitUntil([&] { return idle(); }));
      // A failed topics request is not reported: the answer is there, and the chat just keeps its
      // empty topics.
      EXPECT_EQ(friends->friendsMessage(), std::nullopt);
      EXPECT_TRUE(chat(vera).topics.empty());
    }
    const std::optional<FriendsBox> saved = onDisk();
    ASSERT_TRUE(saved);
    EXPECT_EQ(textsIn(storedChat(*saved, vera)), (std::vector<std::string>{"Coming?", "Sure!"}));
  }
}

TEST_F(FriendsStateTest, TopicsAreAskedForWithoutTopicsAndOnEveryFourthMessage) {
  struct Case {
    std::size_t before;               // messages in the chat before the user's
    std::vector<std::string> topics;  // the chat's topics before
    std::string tagsAnswer;
    bool asks;
    std::vector<std::string> after;
  };
  // What counts is the total after the user's message and the answer. With topics present, 2
  // before makes 4 and 6 makes 8, so both ask, while 1 makes 3 and 4 makes 6, so neither does. A
  // chat without topics asks at any count. An empty list or an answer that is not JSON leaves the
  // old topics in place.
  const std::vector<Case> cases{
      {0, {}, R"({"topics":["films"]})", true, {"films"}},
      {1, {}, R"({"topics":["films"]})", true, {"films"}},
      {1, {"old"}, R"({"topics":["films"]})", false, {"old"}},
      {2, {"old"}, R"({"topics":["films","books"]})", true, {"films", "books"}},
      {4, {"old"}, R"({"topics":["films"]})", false, {"old"}},
      {6, {"old"}, R"({"topics":["films"]})", true, {"films"}},
      {2, {"old"}, R"({"topics":[]})", true, {"old"}},
      {2, {"old"}, "no tags today", true, {"old"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " messages before, then " + c.tagsAnswer);
    FriendsBox start = friends->friendsBox();
    FriendChat& target = start.chats[1];
    target.messages.clear();
    // Even messages come from Vera and odd ones from the user, so the chat has both sides before
    // the test sends its own.
    for (std::size_t i = 0; i < c.before; ++i)
      start.post("earlier " + std::to_string(i), vera, i % 2 == 0 ? std::optional<Uuid>(veraID) : std::nullopt,
                 currentDate());
    start.chats[1].topics = c.topics;
    friends->setFriendsBox(std::move(start));
    const auto scripted = script({std::string("Right."), c.tagsAnswer});
    friends->sendFriendMessage("And?", vera);
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_EQ(chat(vera).messages.size(), c.before + 2);
    // The answer is always one request, and a second one means that topics were asked for.
    EXPECT_EQ(scripted->requests().size(), c.asks ? 2u : 1u);
    EXPECT_EQ(chat(vera).topics, c.after);
  }
}

TEST_F(FriendsStateTest, AFailedAnswerNamesTheFriendAndPostsNothing) {
  struct Case {
    const char* what;
    bool local;
    bool confirmsPrivate;
    ScriptedProvider::Reply reply;
    std::string reason;
    std::size_t requests;
    int privacyChecks;
  };
  // The two counts show how far each case gets. A cloud provider is refused before the privacy
  // check, a model that fails the check gets no request, and the last two fail only after one
  // request. In the third case nothing is left once the thinking block and the leading name are
  // removed.
  const std::vector<Case> cases{
      {"a cloud provider", false, true, std::string("Hi"), MailTestError::needsLocalModel().what(), 0, 0},
      {"a model that is not private", true, false, std::string("Hi"),
       PrivateModeError::modelNotLocal("friend-model").what(), 0, 1},
      {"only the name", true, true, std::string("<think>hm</think>Vera:  "), MailTestError::noUsableReply().what(), 1, 1},
      {"the server's own failure", true, true, std::make_exception_ptr(ProviderError::badStatus(404, "model not found")),
       ProviderError::badStatus(404, "model not found").what(), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the notice of the case before, so the text compared below comes from this one.
    friends->setFriendsMessage(std::nullopt);
    const std::size_t before = chat(vera).messages.size();
    const auto scripted = script({c.reply}, 1000, c.local, c.confirmsPrivate);
    friends->sendFriendMessage("Hello?", vera);
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_EQ(friends->friendsMessage(), "Vera couldn’t answer: " + c.reason);
    // The user's own message stays although the answer failed, so the chat grows by one.
    EXPECT_EQ(chat(vera).messages.size(), before + 1);
    EXPECT_EQ(chat(vera).messages.back().fromFriend, std::nullopt);
    EXPECT_EQ(scripted->requests().size(), c.requests);
    EXPECT_EQ(scripted->privacyChecks(), c.privacyChecks);
  }
  EXPECT_EQ(onDisk(), stored());
}

TEST_F(FriendsStateTest, NothingIsAskedWithoutTextAChatItsFriendOrALocalModel) {
  FriendsBox withStranger = friends->friendsBox();
  // The chat points to a random friend id that no friend in the box has.
  FriendChat stranger = FriendChat::make(Uuid::random());
  withStranger.chats.push_back(stranger);
  friends->setFriendsBox(withStranger);
  const std::string needsLocal = MailTestError::needsLocalModel().what();
  struct Case {
    const char* what;
    std::string text;
    Uuid chat;
    std::string chosen;
    bool hasProvider;
    bool posts;
    std::optional<std::string> said;
  };
  const std::vector<Case> cases{
      {"blank text", " \n\t ", vera, "friend-model", true, false, std::nullopt},
      {"a chat that is not there", "Hi", Uuid::random(), "friend-model", true, false, std::nullopt},
      {"a chat whose friend is gone", "Hi", stranger.id, "friend-model", true, false, std::nullopt},
      {"no model chosen", "Hi", vera, "", true, true, needsLocal},
      {"no local provider", "Hi", vera, "friend-model", false, true, needsLocal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    friends->setFriendsMessage(std::nullopt);
    const FriendsBox before = friends->friendsBox();
    const auto scripted = script({std::string("Hi")});
    // Has to come after script(), which sets the host's provider and would undo the removal on the
    // next line.
    host.chosen = c.chosen;
    if (!c.hasProvider) host.provider = nullptr;
    // Counts changes rather than looking at the end state, so a chat that waited only for a moment
    // would be caught too.
    QSignalSpy waiting(friends.get(), &FriendsState::friendsWaitingChanged);
    friends->sendFriendMessage(c.text, c.chat);
    EXPECT_EQ(waiting.count(), 0);
    EXPECT_EQ(friends->friendsMessage(), c.said);
    EXPECT_TRUE(scripted->requests().empty());
    // Without a model the message is still posted and saved, and only the answer is missing. In
    // the first three cases the whole box must stay as it was.
    if (c.posts) {
      EXPECT_EQ(textsIn(chat(vera)).back(), "Hi");
      EXPECT_EQ(storedChat(*onDisk(), vera).messages.size(), chat(vera).messages.size());
    } else {
      EXPECT_EQ(friends->friendsBox(), before);
    }
  }
}

TEST_F(FriendsStateTest, AnAnswerToTheChatOnScreenIsNotCountedUnread) {
  friends->openFriendChat(vera);
  // Replies are used in order: Vera's answer and topics, then Ned's answer, with "{}" left for a
  // request for his topics.
  script({std::string("Yes!"), std::string(R"({"topics":["x"]})"), std::string("Hi!"), std::string("{}")});
  friends->sendFriendMessage("Ready?", vera);
  ASSERT_TRUE(waitUntil([&] { return idle(); }));
  EXPECT_EQ(chat(vera).unread, 0);
  friends->sendFriendMessage("Hello Ned", ned);
  ASSERT_TRUE(waitUntil([&] { return idle(); }));
  // Ned's chat is not on screen, so the answer adds one to the unread greeting it started with.
  EXPECT_EQ(chat(ned).unread, 2);
  EXPECT_EQ(textsIn(chat(ned)).back(), "Hi!");
}

TEST_F(FriendsStateTest, AChatRemovedWhileItsFriendWritesGetsNoAnswer) {
  // Holds the answer so that Vera's chat can be taken out while its request is still running.
  script({std::string("Too late")}, 0);
  friends->sendFriendMessage("Still there?", vera);
  FriendsBox without = friends->friendsBox();
  without.chats.erase(without.chats.begin() + 1);
  friends->setFriendsBox(without);
  gate->open();
  ASSERT_TRUE(waitUntil([&] { return idle(); }));
  // Comparing the whole box shows that the late answer neither brought the chat back nor landed in
  // another one.
  EXPECT_EQ(friends->friendsBox(), without);
}

TEST_F(FriendsStateTest, OpeningAChatMarksItReadAndSaves) {
  EXPECT_EQ(chat(ned).unread, 1);
  friends->openFriendChat(ned);
  EXPECT_EQ(friends->selectedFriendChat(), ned);
  EXPECT_EQ(chat(ned).unread, 0);
  EXPECT_EQ(storedChat(*onDisk(), ned).unread, 0);
  EXPECT_EQ(friends->friendNames(), (std::vector<std::string>{"Ned", "Vera", "Maud", "Rosa"}));
  EXPECT_TRUE(friends->friendChatText(chat(ned)).starts_with("Ned: Hey! This is a practice chat"));
}

// The settings pane's edits change the box in place and save it, so quick typing ends with the newest box
// on disk; a handle with nothing but spaces and "@" is refused and the one before stays; a start over
// brings the starting friends, chats and handle back and shows no chat.
TEST_F(FriendsStateTest, PaneEditsAndAStartOverAreSavedNewestLast) {
  friends->addFriend();
  friends->addFriend();
  // A reference and not a copy, so each check below sees the edits made after this line.
  const FriendsBox& now = friends->friendsBox();
  ASSERT_EQ(now.friends.size(), 6u);
  // The four starting friends and two new ones make six, and the new name uses that count. Each
  // new friend's chat is added at the end as well.
  EXPECT_EQ(now.friends[5].name, "Friend 6");
  EXPECT_EQ(now.chats.back().friendID, now.friends[5].id);
  // An empty name is accepted, unlike an empty handle, and renaming leaves the address "@vera" as
  // it was.
  for (const std::string typed : {"V", "Ve", "Ver", ""}) friends->renameFriend(veraID, typed);
  friends->describeFriend(veraID, "Answers in one line.");
  friends->renameFriend(Uuid::random(), "Nobody");
  for (const std::string typed : {"s", "sa", "sam"}) EXPECT_TRUE(friends->setMyHandle(typed));
  for (const std::string typed : {"", " @ "}) EXPECT_FALSE(friends->setMyHandle(typed));
  EXPECT_EQ(now.myHandle, "sam");
  EXPECT_EQ(now.friends[1].name, "");
  EXPECT_EQ(now.friends[1].address, "@vera");
  EXPECT_EQ(now.friends[1].about, "Answers in one line.");
  EXPECT_EQ(chat(vera).friendID, veraID);
  EXPECT_EQ(onDisk(), stored());

  // Opened first so that there is a selection for the start over to clear.
  friends->openFriendChat(vera);
  friends->startOver();
  EXPECT_EQ(friends->friendNames(), (std::vector<std::string>{"Ned", "Vera", "Maud", "Rosa"}));
  EXPECT_EQ(friends->friendsBox().chats.size(), 4u);
  EXPECT_EQ(friends->friendsBox().chats[0].messages.size(), 1u);
  EXPECT_EQ(friends->friendsBox().myHandle, "me");
  EXPECT_EQ(friends->selectedFriendChat(), std::nullopt);
  EXPECT_EQ(onDisk(), stored());
}

TEST_F(FriendsStateTest, AChatIsReadForToDosAndDatesUnderItsFriendsName) {
  QSignalSpy todos(friends.get(), &FriendsState::todosAsked);
  QSignalSpy dates(friends.get(), &FriendsState::datesAsked);
  friends->askTodos(ned);
  friends->askDates(ned);
  // An id without a chat sends no signal, so the count below stays at one.
  friends->askTodos(Uuid::random());
  ASSERT_EQ(todos.count(), 1);
  ASSERT_EQ(dates.count(), 1);
  // Both signals carry the same two arguments: the chat's text, then its title.
  for (QSignalSpy* spy : {&todos, &dates}) {
    EXPECT_EQ(spy->at(0).at(0).value<std::string>(), friends->friendChatText(chat(ned)));
    EXPECT_EQ(spy->at(0).at(1).value<std::string>(), "Chat with Ned");
  }
}

TEST_F(FriendsStateTest, AFailedSaveIsToldAndNothingIsWrittenWithoutAStore) {
  // A plain file stands where the store wants its folder, so writing there fails.
  const fs::path blocked = dir.path() / "blocked";
  { std::ofstream(blocked) << "x"; }
  friends->open(std::make_shared<FriendsStore>(blocked, box));
  // Opening Ned's chat clears its unread count, and that change starts the save that has to fail.
  friends->openFriendChat(ned);
  ASSERT_TRUE(waitUntil([&] { return !friends->isSaving(); }));
  ASSERT_TRUE(friends->friendsMessage().has_value());
  EXPECT_TRUE(friends->friendsMessage()->starts_with("Couldn’t save the test friends: ")) << *friends->friendsMessage();

  friends->setFriendsMessage(std::nullopt);
  // Without a store a save is skipped and is no error, so opening a chat leaves no notice behind.
  friends->open(nullptr);
  EXPECT_EQ(friends->saveFriends(), std::nullopt);
  friends->openFriendChat(vera);
  EXPECT_EQ(friends->friendsMessage(), std::nullopt);
}

}  // namespace friends_state_tests
