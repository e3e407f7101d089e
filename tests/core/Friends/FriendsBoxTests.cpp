/*
 * Exercises the FriendsBox model: the starter set, adding friends, posting, unread counts,
 * mentions, topics and its JSON form. Friends and chats are parallel lists here, with the chat at
 * an index belonging to the friend at the same index, and the tests lean on that when they pick
 * ids. Most tests build a starter box, change it through its methods or its public fields, and
 * compare the result with a copy or with literal values. A chat id the box does not know must
 * leave it unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Friends/FriendsBox.hpp"
#include "Platform/Json.hpp"
#include "Platform/Text.hpp"
#include "support/TestDates.hpp"

namespace friends_box_tests {

using namespace sundrelane;
using nlohmann::json;
using orvik::test::at;
using orvik::test::k2026_03_01_093000;

namespace {

std::vector<std::string> textsOf(const std::vector<FriendMention>& mentions) {
  std::vector<std::string> texts;
  for (const FriendMention& m : mentions) texts.push_back(m.message.text);
  return texts;
}

}  // namespace

TEST(FriendsBox, StarterHasFourFriendsWithOneGreeting) {
  const FriendsBox box = FriendsBox::starter(at(k2026_03_01_093000));
  // Both sizes are asserted first because the loop below indexes the two lists up to 3.
  ASSERT_EQ(box.friends.size(), 4u);
  ASSERT_EQ(box.chats.size(), 4u);
  const std::vector<std::string> names{"Ned", "Vera", "Maud", "Rosa"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(box.friends[i].name, names[i]);
    EXPECT_EQ(box.friends[i].address, "@" + Text::lowercased(names[i]));
    EXPECT_EQ(box.chats[i].friendID, box.friends[i].id);
    EXPECT_EQ(box.chats[i].messages.size(), i == 0 ? 1u : 0u);
    EXPECT_EQ(box.chats[i].unread, i == 0 ? 1 : 0);
  }
  EXPECT_EQ(box.chats[0].messages[0].fromFriend, box.friends[0].id);
  EXPECT_EQ(box.chats[0].messages[0].date, at(k2026_03_01_093000));
  EXPECT_EQ(box.myHandle, "me");
  // Each starter call makes new ids, so two starter boxes never compare equal. Tests that need a
  // "before" state therefore copy the box.
  EXPECT_NE(FriendsBox::starter(at(0)).chats[0].id, box.chats[0].id);
  EXPECT_EQ(box.friendWithID(box.friends[2].id)->name, "Maud");
  EXPECT_EQ(box.friendWithID(std::nullopt), std::nullopt);
  EXPECT_EQ(box.friendWithID(Uuid::random()), std::nullopt);
}

// Each added friend takes the next number, its own handle and an empty chat at the end; the friends and
// chats before it stay as they were.
TEST(FriendsBox, AddFriendNumbersOnWithAnEmptyChat) {
  FriendsBox box = FriendsBox::starter(at(0));
  const FriendsBox before = box;
  box.addFriend();
  box.addFriend();
  ASSERT_EQ(box.friends.size(), 6u);
  ASSERT_EQ(box.chats.size(), 6u);
  EXPECT_TRUE(std::equal(before.chats.begin(), before.chats.end(), box.chats.begin()));
  // The number is the friend's place in the list counted from one: with four starters the first
  // addition, at index 4, is "Friend 5" with the handle "@friend5".
  const struct {
    std::size_t at;
    const char* name;
    const char* handle;
  } added[] = {{4, "Friend 5", "@friend5"}, {5, "Friend 6", "@friend6"}};
  for (const auto& a : added) {
    const Persona& person = box.friends[a.at];
    EXPECT_EQ(person.name, a.name);
    EXPECT_EQ(person.address, a.handle);
    EXPECT_EQ(person.about, "Friendly and brief.");
    // The chat's own id is random, so it is taken from the result; the comparison then proves the
    // rest: the right friend, no messages, no topics and nothing unread.
    EXPECT_EQ(box.chats[a.at], (FriendChat{box.chats[a.at].id, person.id, {}, {}, 0}));
  }
  EXPECT_NE(box.friends[4].id, box.friends[5].id);
  EXPECT_NE(box.chats[4].id, box.chats[5].id);
}

// A handle is usable if anything is left besides spaces and at signs. " Jo Ann " passes, inner
// space included, and " @@ " does not.
TEST(FriendsBox, AHandleNeedsMoreThanSpacesAndAts) {
  const struct {
    const char* handle;
    bool usable;
  } cases[] = {{"me", true}, {"@sam", true}, {" Jo Ann ", true}, {"x", true}, {"\u00E9", true},
               {"", false}, {" ", false}, {"@", false}, {" @@ ", false}};
  for (const auto& c : cases) EXPECT_EQ(FriendsBox::isHandle(c.handle), c.usable) << "'" << c.handle << "'";
}

TEST(FriendsBox, PostAndMarkRead) {
  FriendsBox box = FriendsBox::starter(at(k2026_03_01_093000));
  const FriendsBox before = box;
  // An unknown chat id is ignored by both calls: no message is stored anywhere and no new chat
  // appears.
  box.post("lost", Uuid::random(), std::nullopt, at(1));
  box.markRead(Uuid::random());
  EXPECT_EQ(box, before);

  // This reference points into box.chats and is used to the end of the test, so nothing that can
  // grow that vector, such as addFriend, may be called in between.
  FriendChat& chat = box.chats[1];
  // Starting from 2 and not 0 shows both effects: the user's own message neither raises nor clears
  // the count, and Vera's takes it to 3.
  chat.unread = 2;
  box.post("from me", chat.id, std::nullopt, at(2));
  EXPECT_EQ(chat.unread, 2);
  box.post("from Vera", chat.id, box.friends[1].id, at(3));
  EXPECT_EQ(chat.unread, 3);
  ASSERT_EQ(chat.messages.size(), 2u);
  EXPECT_EQ(chat.messages[1].text, "from Vera");
  EXPECT_EQ(chat.messages[0].fromFriend, std::nullopt);
  box.markRead(chat.id);
  EXPECT_EQ(chat.unread, 0);
}

TEST(FriendsBox, MentionsFindTheUsersHandlesInFriendsMessagesNewestFirst) {
  FriendsBox box = FriendsBox::starter(at(k2026_03_01_093000));
  const Uuid ned = box.friends[0].id, vera = box.friends[1].id;
  // The outer spaces, the at sign and the capital are all ignored, so this matches "@sam". "@me"
  // counts as well, whatever the handle is. The message the user sent is left out although it
  // contains "@me".
  box.myHandle = "  @Sam ";
  box.post("Ping @ME please", box.chats[1].id, vera, at(10));
  box.post("@me from the user", box.chats[1].id, std::nullopt, at(20));
  box.post("hey @sammy", box.chats[0].id, ned, at(10));
  box.post("@mention inside a word", box.chats[0].id, ned, at(30));
  box.post("@me, at last", box.chats[0].id, ned, at(30));
  box.post("nothing here", box.chats[0].id, ned, at(40));
  box.post("hey @sam", box.chats[2].id, box.friends[2].id, at(10));
  EXPECT_EQ(textsOf(box.mentions()), (std::vector<std::string>{"@me, at last", "Ping @ME please", "hey @sam"}))
      << "equal dates keep chat order";

  // Nothing usable is left of this handle, so only "@me" still counts and "hey @sam" drops out. An
  // empty name must not turn into a match for every at sign.
  box.myHandle = "@";
  EXPECT_EQ(textsOf(box.mentions()), (std::vector<std::string>{"@me, at last", "Ping @ME please"}));
  box.myHandle = "";
  EXPECT_EQ(box.mentions().size(), 2u);
  EXPECT_EQ(box.mentions()[0].chat.id, box.chats[0].id);
}

// The characters on both sides decide. A letter, digit, underscore or combining accent right after
// the name makes it a different word, and a letter before the at sign makes it look like a mail
// address. Punctuation and the ends of the text are fine. "@samuel and @me" counts for "sam" only
// because of its "@me".
TEST(FriendsBox, MentionsCountOnlyWholeHandles) {
  const struct {
    const char* handle;
    const char* text;
    bool mentions;
  } cases[] = {
      {"me", "@me", true},
      {"me", "Can you pick it up, @Me?", true},
      {"me", "Thanks @Me.", true},
      {"me", "(@me)", true},
      {"me", "@me_too", false},
      {"me", "@meet you there", false},
      {"me", "mail joe@me later", false},
      {"me", "@me\u0301", false},
      {"me", "@me\u00E9", false},
      {"sam", "hey @sam!", true},
      {"sam", "hey @sammy", false},
      {"sam", "hey @sam2", false},
      {"sam", "@samuel and @me", true},
      {"Jo Ann", "@jo ann, you there?", true},
      {"Jo Ann", "@jo annabel", false},
      {"", "@", false},
  };
  for (const auto& c : cases) {
    FriendsBox box = FriendsBox::starter(at(0));
    // Removes the greeting, so the one posted message is all that can be counted.
    box.chats[0].messages.clear();
    box.myHandle = c.handle;
    box.post(c.text, box.chats[1].id, box.friends[1].id, at(1));
    EXPECT_EQ(box.mentions().size(), c.mentions ? 1u : 0u) << c.handle << " in " << c.text;
  }
}

// "books" is used in two chats and leads; "cooking" and "film" are used once each, so the alphabet
// decides between them.
TEST(FriendsBox, AllTopicsMostUsedFirstThenByText) {
  FriendsBox box = FriendsBox::starter(at(0));
  box.chats[0].topics = {"books", "film"};
  box.chats[1].topics = {"books"};
  box.chats[2].topics = {"cooking"};
  EXPECT_EQ(box.allTopics(), (std::vector<std::string>{"books", "cooking", "film"}));
}

TEST(FriendsBox, SetTopicsNormalisesReusesAndLimits) {
  FriendsBox box = FriendsBox::starter(at(0));
  // These topics belong to another chat and serve as spellings to reuse: "Recipes!" becomes the
  // existing "recipe", and "#Bike Ride" the existing "bike rides", so singular and plural meet in
  // both directions.
  box.chats[0].topics = {"recipe", "bike rides"};
  const Uuid chat = box.chats[1].id;
  struct Case {
    std::vector<std::string> tags;
    std::vector<std::string> topics;
  };
  // The second case marks the limits: three words are too many, and 25 characters are dropped
  // whole, not cut, while 24 are kept. In the third, the spellings of "cats" fold into one before
  // counting, so "dogs" and "fish" still fit into the three places and "birds" does not.
  const std::vector<Case> cases{
      {{"Recipes!", "  #Bike Ride ", "weekend"}, {"recipe", "bike rides", "weekend"}},
      {{"one two three", "", "!!!", std::string(25, 'a'), std::string(24, 'b')}, {std::string(24, 'b')}},
      {{"Cats", "cats", "CATS.", "dogs", "fish", "birds"}, {"cats", "dogs", "fish"}},
      {{"Éclair", "  ÉCLAIR  "}, {"éclair"}},
      {{"?", "--"}, {}},
  };
  for (const Case& c : cases) {
    box.setTopics(c.tags, chat);
    // front() needs at least one tag, so a case with an empty tag list cannot be added without
    // changing this message.
    EXPECT_EQ(box.chats[1].topics, c.topics) << c.tags.front();
  }
  const FriendsBox before = box;
  box.setTopics({"anything"}, Uuid::random());
  EXPECT_EQ(box, before);
}

TEST(FriendsBox, JsonRoundTripAndStrictReading) {
  FriendsBox box = FriendsBox::starter(at(k2026_03_01_093000, 600));
  box.post("mine", box.chats[2].id, std::nullopt, at(k2026_03_01_093000 + 5));
  box.chats[2].topics = {"books"};
  const json written = box;
  EXPECT_EQ(written.at("chats")[0].at("friend"), box.friends[0].id.string());
  // A message from the user leaves the key out altogether; it is not written as null. This chat
  // began empty, so its message 0 is the one posted above.
  EXPECT_FALSE(written.at("chats")[2].at("messages")[0].contains("fromFriend"));
  FriendsBox expected = box;
  // The greeting was made with an extra 600 in its date, which the written form does not keep. The
  // expected box therefore holds the date without it.
  expected.chats[0].messages[0].date = at(k2026_03_01_093000);
  EXPECT_EQ(Json::decode<FriendsBox>(written), expected);

  // Works on a copy of the good document, so each check below fails for its one change alone: a
  // missing key, or a friend id that is not a Uuid.
  const auto spoilt = [&](auto spoil) {
    json j = written;
    spoil(j);
    return j;
  };
  EXPECT_THROW(Json::decode<FriendsBox>(spoilt([](json& j) { j.erase("myHandle"); })), JsonError);
  EXPECT_THROW(Json::decode<FriendsBox>(spoilt([](json& j) { j["chats"][0].erase("topics"); })), JsonError);
  EXPECT_THROW(Json::decode<FriendsBox>(spoilt([](json& j) { j["chats"][0].erase("unread"); })), JsonError);
  EXPECT_THROW(Json::decode<FriendsBox>(spoilt([](json& j) { j["chats"][0]["friend"] = "ned"; })), JsonError);
}

}  // namespace friends_box_tests
