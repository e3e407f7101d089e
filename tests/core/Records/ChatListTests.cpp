/*
 * Checks the ChatList functions that decide which chats the list shows, which chat is selected
 * next, what can be searched, and how ratings and related queries work. Helpers build
 * conversations in memory, and most tests turn them into summaries before handing them over.
 * Hidden, revealed and selected ids, sealed headers and lock records are passed as separate
 * arguments, so each test sets up only the state it needs. Loaded chats and sealed headers are two
 * sources that the functions must combine without showing a chat twice.
 */
#include <gtest/gtest.h>

#include "Records/ChatList.hpp"

namespace chat_list_tests {

using namespace sundrelane;

namespace {

// Each call goes through Conversation::started, so each chat gets an id of its own. The tests
// depend on that when they compare results by id.
Conversation chat(std::vector<ChatMessage> messages = {}, bool incognito = false) {
  Conversation c = Conversation::started(false, incognito);
  c.messages = std::move(messages);
  return c;
}

ChatMessage user(std::string text) { return {Role::user, std::move(text), {}, {}}; }

// Keeps the input order, so an index that ChatList returns for the summaries also fits the
// conversations they came from.
std::vector<ChatSummary> listed(const std::vector<Conversation>& chats) {
  std::vector<ChatSummary> out;
  for (const Conversation& chat : chats) out.push_back(ChatSummary::of(chat));
  return out;
}
ChatMessage assistant(std::string text) { return {Role::assistant, std::move(text), {}, {}}; }

}  // namespace

TEST(ChatList, ReusesTheFirstEmptyChatThatIsNotIncognito) {
  // Two empty chats that qualify show that the first one wins. The incognito chat stands before
  // both and is empty too, so picking by emptiness alone would return the wrong id.
  const Conversation ghost = chat({}, true), used = chat({user("hi")}), empty = chat(), later = chat();
  EXPECT_EQ(ChatList::reusableEmptyChat(listed({ghost, used, empty, later})), empty.id);
  EXPECT_EQ(ChatList::reusableEmptyChat(listed({ghost, used})), std::nullopt);
  EXPECT_EQ(ChatList::reusableEmptyChat({}), std::nullopt);
}

TEST(ChatList, SelectionAfterDeletionPrefersVisibleChatsThenUnhiddenLockedOnes) {
  const Conversation hidden = chat({user("a")}), revealed = chat({user("b")}), plain = chat({user("c")});
  const Uuid lockedHidden = Uuid::random(), lockedShown = Uuid::random();
  // The last value in each header says whether the locked chat is hidden. One of each kind lets
  // the fallback be told apart from simply taking the first entry.
  const std::map<Uuid, LockedChatHeader> headers{{lockedHidden, {lockedHidden, {}, true}},
                                                 {lockedShown, {lockedShown, {}, false}}};
  const std::set<Uuid> hiddenIDs{hidden.id, revealed.id};

  // The first chat is hidden and not revealed, so it is passed over. The second is hidden as well,
  // but its id is in the revealed set, so it wins over the plain chat after it.
  EXPECT_EQ(ChatList::selectionAfterDeletion(listed({hidden, revealed, plain}), hiddenIDs, {revealed.id}, headers), revealed.id);
  EXPECT_EQ(ChatList::selectionAfterDeletion(listed({hidden, plain}), hiddenIDs, {}, headers), plain.id);
  // Every loaded chat hidden and not revealed: a locked chat that is not hidden, else nothing.
  EXPECT_EQ(ChatList::selectionAfterDeletion(listed({hidden}), hiddenIDs, {}, headers), lockedShown);
  // The only locked chat left is hidden, and selecting it would give its existence away, so the
  // result is no selection.
  EXPECT_EQ(ChatList::selectionAfterDeletion(listed({hidden}), hiddenIDs, {}, {{lockedHidden, {lockedHidden, {}, true}}}),
            std::nullopt);
}

TEST(ChatList, SelectionAfterLockingTakesAnotherListedChatThenTheNewestLockedOne) {
  const ChatSummary locked = ChatSummary::of(chat({user("a")})), other = ChatSummary::of(chat({user("b")})),
                    last = ChatSummary::of(chat({user("c")}));
  const Uuid sealed = Uuid::random();
  // The first header carries the id of the chat being locked, as if that chat had just been
  // sealed.
  const LockedChatHeader ownHeader{locked.id, {}, false}, sealedHeader{sealed, {}, false};
  struct Case {
    // These pointers refer to the local summaries above, which outlive the table.
    std::vector<const ChatSummary*> visible;
    std::vector<LockedChatHeader> headers;
    std::optional<Uuid> expected;
  };
  // Visible chats come first, without the one being locked. When none is left the first header is
  // taken, even if it belongs to the chat just locked: with ownHeader before sealedHeader the
  // answer is locked.id. The caller's header order therefore decides which locked chat counts as
  // newest.
  const std::vector<Case> cases{
      {{&other, &last}, {ownHeader}, other.id},
      {{&locked, &last}, {ownHeader}, last.id},  // still listed: skipped all the same
      {{}, {ownHeader, sealedHeader}, locked.id},
      {{&locked}, {sealedHeader}, sealed},
      {{}, {}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(ChatList::selectionAfterLocking(cases[i].visible, cases[i].headers, locked.id), cases[i].expected)
        << "case " << i;
}

TEST(ChatList, RelatedQueryIsTheLastUserMessageKeyedByTheChat) {
  // User messages stand at 0, 2 and 3, and an assistant reply ends the chat. The search must skip
  // that reply and stop at index 3, giving "third".
  const Conversation c = chat({user("first"), assistant("a"), user("second"), user("third"), assistant("b")});
  const auto query = ChatList::relatedQuery(c);
  ASSERT_TRUE(query);
  EXPECT_EQ(query->query, "third");
  // With the chat's id in the key, the same question asked in two chats gives two different keys.
  EXPECT_EQ(query->key, c.id.string() + "#third");

  // An incognito chat gives no query even though it has a user message.
  EXPECT_EQ(ChatList::relatedQuery(chat({user("secret")}, true)), std::nullopt);
  EXPECT_EQ(ChatList::relatedQuery(chat({assistant("only the assistant")})), std::nullopt);
  EXPECT_EQ(ChatList::relatedQuery(chat()), std::nullopt);
}

TEST(ChatList, TheSameRatingTwiceClearsItAndAnotherReplacesIt) {
  Conversation c = chat({user("q"), assistant("a")});
  // The arguments are the message index and the rating. The result says whether the rating was
  // applied, so clearing one also returns true.
  EXPECT_TRUE(ChatList::rate(c, 1, 1));
  EXPECT_EQ(c.messages[1].rating, 1);
  EXPECT_TRUE(ChatList::rate(c, 1, 1));
  EXPECT_EQ(c.messages[1].rating, std::nullopt);
  EXPECT_TRUE(ChatList::rate(c, 1, 1));
  // The call before this one set the rating to 1 again, so -1 meets an existing rating and must
  // replace it, not clear it.
  EXPECT_TRUE(ChatList::rate(c, 1, -1));
  EXPECT_EQ(c.messages[1].rating, -1);

  // The chat has two messages, so index 2 is one past the end. Comparing the whole record shows
  // that a refused call leaves every compared field as it was.
  const Conversation before = c;
  EXPECT_FALSE(ChatList::rate(c, 2, 1));
  EXPECT_FALSE(ChatList::rate(c, -1, 1));
  EXPECT_EQ(c, before);
}

TEST(ChatList, ListsHiddenChatsOnlyWhenRevealedOrSelected) {
  const Conversation hidden = chat(), revealed = chat(), selected = chat(), plain = chat();
  const std::set<Uuid> hiddenIDs{hidden.id, revealed.id, selected.id};
  // The results are positions in the given list, not ids. Position 0 is hidden and neither
  // revealed nor selected, so it drops out and 1, 2 and 3 remain.
  const auto shown = ChatList::visibleConversations(listed({hidden, revealed, selected, plain}), hiddenIDs, {revealed.id},
                                                    selected.id);
  EXPECT_EQ(shown, (std::vector<std::size_t>{1, 2, 3}));
}

// One chat in each state a chat can be in, as the sidebar and search see it.
TEST(ChatList, EachStateOfAChatIsListedAndSearchedAsItShouldBe) {
  const Uuid id = Uuid::random();
  // Rows that have a record share this one, so they differ in whether a record exists, not in what
  // it holds.
  const LockRecord record{1, 1, Bytes(16, 1), Bytes(60, 2), 1, Bytes(16, 3), Bytes(60, 4)};
  struct Case {
    const char* state;
    bool open;      // in conversations
    bool header;    // a sealed header in lockedHeaders
    bool recorded;  // a record in lockRecords
    bool hidden;
    bool revealed;
    bool selected;
    bool listedOpen;    // visibleConversations
    bool listedSealed;  // visibleLockedHeaders
    bool searchable;
  };
  // Listing and searching are separate decisions. "locked and open" is listed yet not searchable,
  // because it still has a record; selecting a hidden open chat lists it but doesn't make it
  // searchable either.
  const Case cases[] = {
      {"ordinary", true, false, false, false, false, false, true, false, true},
      {"ordinary, selected", true, false, false, false, false, true, true, false, true},
      {"locked and sealed", false, true, true, false, false, false, false, true, false},
      {"locked, sealed since the start", false, true, false, false, false, false, false, true, false},
      {"locked and open", true, false, true, false, false, false, true, false, false},
      {"hidden and sealed", false, true, false, true, false, false, false, false, false},
      {"hidden and sealed, selected", false, true, false, true, false, true, false, false, false},
      {"hidden and revealed", true, false, true, true, true, false, true, false, false},
      {"hidden, open, not revealed", true, false, true, true, false, false, false, false, false},
      {"hidden, open, not revealed, selected", true, false, true, true, false, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Conversation conversation = chat({user("hi")});
    // The open chat, its header, its record and the hidden and revealed sets must all name the
    // same id, or a row would describe several unrelated chats.
    conversation.id = id;
    const std::vector<Conversation> open = c.open ? std::vector{conversation} : std::vector<Conversation>{};
    std::map<Uuid, LockedChatHeader> headers;
    // Whether a chat is hidden is stored both in its header and in hiddenIDs, so both are set from
    // the same column.
    if (c.header) headers[id] = LockedChatHeader{id, {}, c.hidden};
    std::map<Uuid, LockRecord> records;
    if (c.recorded) records[id] = record;
    std::set<Uuid> hiddenIDs, revealed;
    if (c.hidden) hiddenIDs.insert(id);
    if (c.revealed) revealed.insert(id);
    const std::optional<Uuid> selected = c.selected ? std::optional(id) : std::nullopt;

    // At most one chat is passed in, so a result that isn't empty means that this chat is listed.
    EXPECT_EQ(!ChatList::visibleConversations(listed(open), hiddenIDs, revealed, selected).empty(), c.listedOpen);
    EXPECT_EQ(!ChatList::visibleLockedHeaders(headers, open).empty(), c.listedSealed);
    EXPECT_EQ(!ChatList::searchableConversations(listed(open), records, headers, hiddenIDs).empty(), c.searchable);
    // This answer ignores whether the chat is loaded. "hidden and sealed, selected" is not hidden
    // from the list here, although neither list above contains it.
    EXPECT_EQ(ChatList::isHiddenFromList(id, hiddenIDs, revealed, selected), c.hidden && !c.revealed && !c.selected);
  }
}

TEST(ChatList, ListsSealedLockedChatsNewestFirstWithoutHiddenOrLoadedOnes) {
  using namespace std::chrono;
  const Conversation unlocked = chat();
  const Uuid older = Uuid::random(), newer = Uuid::random(), tie = Uuid::random(), hidden = Uuid::random();
  const Date day{sys_days{2026y / 3 / 1}};
  // The map is ordered by id, not by the order written here. That is why the two equal dates are
  // checked below with min and max of their ids.
  const std::map<Uuid, LockedChatHeader> headers{{older, {older, day, false}},
                                                 {newer, {newer, day + hours(5), false}},
                                                 {tie, {tie, day, false}},
                                                 {hidden, {hidden, day + hours(9), true}},
                                                 {unlocked.id, {unlocked.id, day + hours(9), false}}};
  // The hidden and the loaded chat both have the latest date, day + 9 hours. If either were let
  // through, it would come before the chat at day + 5 hours and the count would no longer be 3.
  const auto shown = ChatList::visibleLockedHeaders(headers, {unlocked});
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].id, newer);
  // Equal dates keep the table's order.
  EXPECT_EQ(shown[1].id, std::min(older, tie));
  EXPECT_EQ(shown[2].id, std::max(older, tie));
}

}  // namespace chat_list_tests
