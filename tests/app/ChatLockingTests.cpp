// Sealing an unlocked locked chat again: at once, when the user leaves it, when its reply ends, and from
// the lock menu's "Lock now"; and the sealed saves of a chat while it is unlocked.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "Records/ChatLock.hpp"
#include "Records/TranscriptError.hpp"
#include "SendingFixture.hpp"

namespace chat_locking_tests {

using namespace orvik;
using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::assistant;
using orvik::test::chatWith;
using orvik::test::HeldEmbedder;
using orvik::test::hold;
using orvik::test::text;
using orvik::test::user;
using orvik::test::waitUntil;

namespace {

// Keeps its own handle on the store and its own copies of the chat keys, so a test can still read
// a sealed file after the model has let go of the key.
class ChatLockTest : public test::SendingFixture {
 protected:
  std::shared_ptr<TranscriptStore> store = openStore();
  // Filled by lock() even when the model is not given the key.
  std::map<Uuid, Crypto::SecureBytes> keys;

  // Puts a password lock on the open chat `chat`, as locking from its sheet leaves it: its file a locked
  // envelope, its record and (unless `keyHeld` is false) its key held, and hidden when asked. One
  // derivation round keeps the test fast.
  void lock(const Conversation& chat, bool hidden = false, bool keyHeld = true) {
    const ChatLock::Created created = ChatLock::create("correct horse", 1, 1);
    // The file is written directly through the store, so the chat is already a locked envelope
    // before the code under test saves anything.
    store->saveLocked(chat, created.record, created.chatKey, hidden);
    auto records = model->locks().lockRecords();
    // The records are copied, extended and set back whole, so several chats can be locked one
    // after another. The hidden ids below are handled the same way.
    records[chat.id] = created.record;
    locks().setLockRecords(records);
    if (keyHeld) locks().holdChatKey(chat.id, created.chatKey);
    keys[chat.id] = created.chatKey;
    if (hidden) {
      auto ids = model->locks().hiddenIDs();
      ids.insert(chat.id);
      locks().setHiddenIDs(ids);
    }
  }

  // Adds `chat` to the list without selecting it.
  Conversation add(Conversation chat) {
    // Appends at the end and keeps the chats already there. The chat is returned so that a test
    // can build and add it in one expression.
    auto all = model->chats().conversations();
    all.push_back(chat);
    model->chats().setConversations(all);
    return chat;
  }

  bool isOpen(const Uuid& id) const {
    for (const auto& c : model->chats().conversations())
      if (c.id == id) return true;
    return false;
  }
  // Sealed in memory: no open copy, no key, a header.
  bool isSealed(const Uuid& id) {
    // All three parts matter: an open copy or a held key would leave the messages readable, and
    // without the header the chat would vanish from the model.
    return !isOpen(id) && !locks().holdsChatKey(id) && model->locks().lockedHeaders().contains(id);
  }
  // Sealing lets go of the open copy once the sealed write is done.
  bool sealedSoon(const Uuid& id) {
    return waitUntil([&] { return isSealed(id); });
  }

  // The chat as its file holds it, opened with its key once every save has been written.
  std::vector<ChatMessage> storedMessages(const Uuid& id) {
    waitForSaves();
    // Throws for a chat that was never locked through lock(), since no key was noted for it.
    return store->openLocked(id, keys.at(id)).messages;
  }
  // The hidden flag of the chat's envelope, from the store's listing.
  std::optional<bool> storedHidden(const Uuid& id) {
    waitForSaves();
    for (const StoredChat& stored : store->listAll())
      if (stored.id() == id && stored.lockedHeader()) return stored.lockedHeader()->hidden;
    // Empty when the chat has no locked envelope. An empty result equals neither true nor false,
    // so comparing with a flag also proves that the file is sealed.
    return std::nullopt;
  }
};

TEST_F(ChatLockTest, LockNowSealsTheChatWithItsHiddenFlagAndKeepsOnlyItsRecordAndHeader) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden" : "not hidden");
    // The second chat must come through untouched, which shows that sealing acts on the given id
    // and not on the whole list.
    const Conversation other = add(chatWith({user("other"), assistant("kept")}));
    const Conversation locked = select(chatWith({user("secret"), assistant("sealed")}));
    lock(locked, hidden);
    // Sets one thought for each of the two chats, replacing whatever the previous pass left.
    // Sealing must drop only the locked chat's, so exactly one remains.
    model->sending().setThoughts({{SendPipeline::thoughtKey(locked.id, 1), Thought{"mine", 2}},
                        {SendPipeline::thoughtKey(other.id, 1), Thought{"theirs", 3}}});
    const LockRecord record = model->locks().lockRecords().at(locked.id);
    // Taken before locking, so the header's date can be shown to come from this seal.
    const Date before = currentDate();

    locks().lockNow(locked.id);
    EXPECT_TRUE(sealedSoon(locked.id));
    EXPECT_TRUE(isOpen(other.id));
    const LockedChatHeader header = model->locks().lockedHeaders().at(locked.id);
    EXPECT_EQ(header.hidden, hidden);
    EXPECT_GE(header.updatedAt, before);
    EXPECT_EQ(model->locks().lockRecords().at(locked.id), record) << "the record stays for the next unlock";
    EXPECT_EQ(model->selectedID(), locked.id) << "the caller moves the selection";
    EXPECT_EQ(model->sending().thoughts().size(), 1u);
    EXPECT_TRUE(model->sending().thoughts().contains(SendPipeline::thoughtKey(other.id, 1)));

    // Read back from the file with the test's own key, as the model no longer holds one.
    EXPECT_EQ(storedMessages(locked.id), locked.messages);
    EXPECT_EQ(storedHidden(locked.id), hidden);
    EXPECT_EQ(store->lockRecord(locked.id), record);
    EXPECT_EQ(model->notices().error(), std::nullopt);
  }
}

// Covers four separate reasons to refuse: no key held, no record, an unknown id and no store. In
// each case the chat has to stay open, because dropping it without a sealed write would lose
// messages.
TEST_F(ChatLockTest, LockNowChangesNothingForAChatItCannotSeal) {
  const Conversation keyless = add(chatWith({user("a")}));
  const Conversation recordless = add(chatWith({user("b")}));
  const Conversation withLock = add(chatWith({user("c")}));
  lock(keyless, false, false);
  lock(recordless);
  auto records = model->locks().lockRecords();
  // lock() registers both the record and the key, so the record is taken out again to leave a chat
  // with only its key.
  records.erase(recordless.id);
  locks().setLockRecords(records);
  lock(withLock);
  const auto before = model->chats().conversations();

  locks().lockNow(keyless.id);
  locks().lockNow(recordless.id);
  locks().lockNow(Uuid::random());
  // Removed last, for a chat that has both record and key, so the absent store is the only thing
  // that stops the seal.
  model->setStore(nullptr);
  locks().lockNow(withLock.id);
  EXPECT_EQ(model->chats().conversations(), before);
  EXPECT_TRUE(model->locks().lockedHeaders().empty());
  EXPECT_TRUE(locks().holdsChatKey(withLock.id));
}

// The open copy is all there is of the chat's latest messages until the sealed write succeeds.
TEST_F(ChatLockTest, AFailedSealedSaveLeavesTheChatOpenAndSaysSo) {
  const Conversation locked = select(chatWith({user("secret")}));
  lock(locked);
  locks().holdChatKey(locked.id, Crypto::SecureBytes(Bytes(5, 0)));  // no key the store can seal with
  locks().lockNow(locked.id);
  // The failure is known only once the write has been tried, so the checks have to follow the
  // saves.
  waitForSaves();
  EXPECT_TRUE(isOpen(locked.id));
  EXPECT_TRUE(locks().holdsChatKey(locked.id));
  EXPECT_FALSE(model->locks().lockedHeaders().contains(locked.id));
  EXPECT_EQ(chat(locked.id).messages, locked.messages);
  ASSERT_TRUE(model->notices().error().has_value());
  // Only the start and the end of the message are compared; the middle carries the reason for the
  // failure.
  EXPECT_TRUE(model->notices().error()->starts_with("Couldn’t lock the chat safely: ")) << *model->notices().error();
  EXPECT_TRUE(model->notices().error()->ends_with("It is still open.")) << *model->notices().error();

  // "Lock now" from the menu leaves it selected too.
  QCoro::waitFor(locks().lockNowAndMoveOn(locked.id));
  // The selection moves on only after a successful seal, and the held key is still the unusable
  // one.
  EXPECT_EQ(model->selectedID(), locked.id);
  EXPECT_TRUE(isOpen(locked.id));
}

TEST_F(ChatLockTest, EverySaveOfAnUnlockedChatIsSealedUnderItsKey) {
  Conversation locked = add(chatWith({user("first")}));
  lock(locked, true);
  // Only this local copy gains the second message; the model's list still has one. Finding both in
  // the file shows that persist() wrote the chat it was given.
  locked.messages.push_back(assistant("second"));
  model->chats().persist(locked);
  waitForSaves();
  EXPECT_EQ(model->notices().error(), std::nullopt);
  // The plain load must refuse a locked envelope, so a successful load would mean the messages had
  // been written unsealed.
  EXPECT_THROW(store->load(locked.id), TranscriptError) << "never written open";
  EXPECT_EQ(storedMessages(locked.id), locked.messages);
  EXPECT_EQ(storedHidden(locked.id), true);

  // An ordinary chat is still written open.
  const Conversation plain = add(chatWith({user("open")}));
  model->chats().persist(plain);
  waitForSaves();
  EXPECT_EQ(store->load(plain.id).messages, plain.messages);
}

TEST_F(ChatLockTest, LeavingAChatSealsItUnlessItIsRevealedOrALibrarySearchRuns) {
  const Conversation locked = select(chatWith({user("a")}));
  const Conversation revealed = add(chatWith({user("b")}));
  const Conversation plain = add(chatWith({user("c")}));
  lock(locked);
  lock(revealed, true);
  // Marks the hidden chat as revealed, which is what exempts it from sealing in the first half of
  // the test.
  locks().setHiddenRevealed({revealed.id});

  model->setSelectedID(plain.id);
  EXPECT_TRUE(sealedSoon(locked.id));
  EXPECT_EQ(storedMessages(locked.id), locked.messages);

  model->setSelectedID(revealed.id);
  model->setSelectedID(plain.id);
  EXPECT_TRUE(isOpen(revealed.id)) << "a revealed chat stays open until it is hidden again";
  EXPECT_TRUE(locks().holdsChatKey(revealed.id));

  // Without the reveal, only the running search can keep this chat open in the next step.
  locks().setHiddenRevealed({});
  model->setSelectedID(revealed.id);
  model->sending().setIsRetrieving(true);
  model->setSelectedID(plain.id);
  EXPECT_TRUE(isOpen(revealed.id)) << "not while a Library search runs";
  model->sending().setIsRetrieving(false);
  // The chat is selected and left once more after the search ends, since it is the act of leaving
  // that seals. Leaving for no chat at all counts too.
  model->setSelectedID(revealed.id);
  model->setSelectedID(std::nullopt);
  EXPECT_TRUE(sealedSoon(revealed.id));
}

TEST_F(ChatLockTest, AChatLeftWhileItsReplyStreamsIsSealedWithTheReplyWhenItEnds) {
  // The reply pauses at hold() until the script is released, which gives the test a fixed point in
  // mid-stream at which to change the selection.
  script->reply = {text("Half"), hold(), text(" and the rest")};
  const Conversation plain = add(chatWith({user("other")}));
  const Conversation locked = select(chatWith({user("hello"), assistant("hi")}));
  lock(locked);
  ASSERT_TRUE(model->sending().send("question"));
  ASSERT_TRUE(waitUntil([&] { return model->sending().reply().streamingText() == "Half"; }));
  model->setSelectedID(plain.id);
  EXPECT_TRUE(isOpen(locked.id)) << "the reply still streams into it";
  script->released = true;
  waitIdle();
  EXPECT_TRUE(sealedSoon(locked.id));
  // The file must hold the question and the whole reply, including the part that arrived after the
  // chat was left.
  EXPECT_EQ(storedMessages(locked.id),
            (std::vector{user("hello"), assistant("hi"), user("question"), assistant("Half and the rest")}));

  // Back in the chat before the reply ends: it stays open.
  script->released = false;
  const Conversation again = select(chatWith({user("hello"), assistant("hi")}));
  lock(again);
  ASSERT_TRUE(model->sending().send("question"));
  ASSERT_TRUE(waitUntil([&] { return model->sending().reply().streamingText() == "Half"; }));
  model->setSelectedID(plain.id);
  // Coming back cancels the pending seal: what counts is which chat is selected when the reply
  // ends.
  model->setSelectedID(again.id);
  script->released = true;
  waitIdle();
  EXPECT_TRUE(isOpen(again.id));
  EXPECT_EQ(chat(again.id).messages.back(), assistant("Half and the rest"));
}

TEST_F(ChatLockTest, LockNowFromTheMenuStopsTheStreamingReplyAndSealsWhatCame) {
  script->reply = {text("Partial"), hold(), text(" never sent")};
  const Conversation plain = add(chatWith({user("other")}));
  const Conversation locked = select(chatWith({user("hello"), assistant("hi")}));
  lock(locked);
  ASSERT_TRUE(model->sending().send("question"));
  ASSERT_TRUE(waitUntil([&] { return model->sending().reply().streamingText() == "Partial"; }));

  // The script is never released, so the reply cannot end by itself. Finishing here shows that the
  // lock stopped it, and "Partial" is kept as the assistant's message.
  QCoro::waitFor(locks().lockNowAndMoveOn(locked.id));
  EXPECT_FALSE(model->sending().reply().isStreaming());
  // Checked without waiting, as the chat is already sealed when the task completes. A plain
  // lockNow() returns earlier and needs sealedSoon().
  EXPECT_TRUE(isSealed(locked.id));
  EXPECT_EQ(model->selectedID(), plain.id);
  EXPECT_EQ(storedMessages(locked.id),
            (std::vector{user("hello"), assistant("hi"), user("question"), assistant("Partial")}));
  EXPECT_EQ(model->notices().error(), std::nullopt);
}

TEST_F(ChatLockTest, LockNowFromTheMenuWhileTheLibraryIsSearchedGivesTheMessageBack) {
  auto embedder = std::make_shared<HeldEmbedder>();
  openLibrary(embedder);
  const Conversation locked = select(chatWith({user("hello"), assistant("hi")}));
  lock(locked);
  ASSERT_TRUE(model->sending().send("/library feed the sourdough starter"));
  // A first call to the embedder shows that the search is under way and no reply has begun.
  ASSERT_TRUE(waitUntil([&] { return embedder->calls > 0; }));

  // The task is kept and not waited for at this point, because the embedder is still held and is
  // released only by the next line.
  QCoro::Task<> locking = locks().lockNowAndMoveOn(locked.id);
  embedder->released = true;
  waitIdle();
  QCoro::waitFor(std::move(locking));
  EXPECT_TRUE(isSealed(locked.id));
  EXPECT_EQ(model->selectedID(), locked.id) << "its own header: no other chat is listed";
  // The question never became part of the chat, so its full text, command included, goes back to
  // the input. The stored file therefore has only the two original messages.
  EXPECT_EQ(model->sending().draftToRestore(), "/library feed the sourdough starter");
  EXPECT_TRUE(script->replies().empty());
  EXPECT_EQ(storedMessages(locked.id), locked.messages);
}

TEST_F(ChatLockTest, LockNowFromTheMenuSelectsTheNextListedChatElseALockedOneElseNone) {
  // Declared before the cases because one of them captures it by reference.
  const Uuid sealed = Uuid::random();
  struct Case {
    const char* name;
    bool hidden;        // the chat locked from the menu is hidden
    bool otherChat;     // another chat is open (and listed)
    bool hiddenOther;   // another open chat is hidden and not revealed (not listed)
    bool sealedHeader;  // another sealed chat is listed
    // A function and not a value, since the ids of the two chats exist only once the case is
    // running.
    std::function<std::optional<Uuid>(const Uuid& locked, const Uuid& other)> expected;
  };
  const std::vector<Case> cases{
      {"another open chat", false, true, false, true, [](const Uuid&, const Uuid& other) { return other; }},
      {"the only chat: its own header", false, false, false, false, [](const Uuid& locked, const Uuid&) { return locked; }},
      {"only hidden chats besides", false, false, true, false, [](const Uuid& locked, const Uuid&) { return locked; }},
      {"a hidden only chat with a sealed one", true, false, false, true,
       [&](const Uuid&, const Uuid&) -> std::optional<Uuid> { return sealed; }},
      {"a hidden only chat", true, false, false, false,
       [](const Uuid&, const Uuid&) -> std::optional<Uuid> { return std::nullopt; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no selection, open chats, headers or hidden ids, so nothing listed by
    // an earlier case can be chosen.
    model->setSelectedID(std::nullopt);
    model->chats().setConversations({});
    locks().setLockedHeaders({});
    locks().setHiddenIDs({});
    Uuid other = Uuid::random();
    if (c.otherChat) other = add(chatWith({user("other")})).id;
    if (c.hiddenOther) {
      other = add(chatWith({user("hidden")})).id;
      lock(chat(other), true);
    }
    // Only the header is set, with no file behind it, which is enough for the chat to be listed
    // and selected.
    if (c.sealedHeader) locks().setLockedHeaders({{sealed, LockedChatHeader{sealed, Date{}, false}}});
    const Conversation locked = select(chatWith({user("secret")}));
    lock(locked, c.hidden);
    QCoro::waitFor(locks().lockNowAndMoveOn(locked.id));
    EXPECT_TRUE(isSealed(locked.id));
    // The order of choice is a listed open chat, then a listed locked one, then none. A chat that
    // is not hidden lists its own header after sealing, so it can be its own successor; a hidden
    // one cannot, and the choice falls to the other sealed chat or to nothing.
    EXPECT_EQ(model->selectedID(), c.expected(locked.id, other));
  }
}

}  // namespace

}  // namespace chat_locking_tests
