// Locking a chat with a password, opening it again by password or recovery code, taking the lock off,
// revealing hidden chats and hiding them again, and the lists that follow the lock state.
#include <gtest/gtest.h>

#include <QCoroTask>

#include <algorithm>

#include "Calendar/TodoPanelView.hpp"
#include "Calendar/TodoStore.hpp"
#include "Records/ChatLock.hpp"
#include "Records/SecretBox.hpp"
#include "Records/TranscriptError.hpp"
#include "SendingFixture.hpp"

namespace lock_operations_tests {

using namespace orvik;
using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::assistant;
using orvik::test::chatWith;
using orvik::test::hold;
using orvik::test::settle;
using orvik::test::text;
using orvik::test::user;
using orvik::test::waitUntil;

namespace {

// Drives the app model through the life of a locked chat and checks three places after each step:
// the lists the user sees, the lock state in memory, and the files on disk. A chat moves from
// open, to locked but still open with its key held, to sealed, where just a header is left in
// memory; unlocking or revealing brings it back. Helpers wrap the coroutine calls so that a test
// reads as plain steps, while tests about overlapping work keep the task and await it later.
// Sealing and saving finish after the call that starts them, so tests poll with `waitUntil` for
// the first and call `waitForSaves` before reading the store.
constexpr const char* kPassword = "correct horse";

class LockOperationsTest : public test::SendingFixture {
 protected:
  // The tests' own way to the transcript files: it answers from disk, so it can contradict what
  // the model believes. Read it after `waitForSaves()`, or it may see a file that is still being
  // replaced.
  std::shared_ptr<TranscriptStore> store = openStore();

  // Appends the chat and saves it without selecting it. The whole list is copied and set again, so
  // the existing chats keep their order and the new one comes last.
  Conversation add(Conversation chat) {
    auto all = model->chats().conversations();
    all.push_back(chat);
    model->chats().setConversations(all);
    model->chats().persist(chat);
    return chat;
  }

  bool isOpen(const Uuid& id) const { return model->chats().chatInMemory(id) != nullptr; }
  // Three facts must hold together: the messages are out of memory, the key is dropped, and a
  // header stands in for the chat. Checking just the header would miss a key that is still held.
  bool isSealed(const Uuid& id) {
    return !isOpen(id) && !locks().holdsChatKey(id) && model->locks().lockedHeaders().contains(id);
  }

  // Blocks until the lock has finished or been refused. Tests that must act while the keys are
  // derived call `locks().lockChat` themselves and hold on to the task.
  bool lockChat(const Uuid& id, std::string password = kPassword, bool hide = false) {
    return QCoro::waitFor(locks().lockChat(id, std::move(password), hide));
  }
  bool unlock(const Uuid& id, std::string secret, bool isRecoveryCode = false) {
    return QCoro::waitFor(locks().unlockChat(id, std::move(secret), isRecoveryCode));
  }
  bool reveal(std::string password) { return QCoro::waitFor(locks().revealHidden(std::move(password))); }

  // Locks `chat` (added to the list) and seals it at once, as leaving it would.
  Uuid sealedChat(const std::string& password = kPassword, bool hide = false, std::string words = "secret") {
    const Conversation chat = add(chatWith({user(std::move(words))}));
    // EXPECT and not ASSERT, because a fatal gtest check cannot be used in a function that returns
    // a value. A failure here therefore does not stop the calling test.
    EXPECT_TRUE(lockChat(chat.id, password, hide));
    locks().lockNow(chat.id);
    EXPECT_TRUE(waitUntil([&] { return isSealed(chat.id); }));
    return chat.id;
  }

  std::vector<Uuid> ids(const std::vector<const ChatSummary*>& chats) const {
    std::vector<Uuid> out;
    for (const ChatSummary* chat : chats) out.push_back(chat->id);
    return out;
  }
  std::vector<Uuid> listed() const { return ids(model->chats().visibleConversations()); }
  // Open chats and sealed ones are shown from two separate lists, so a chat counts as unlisted
  // when neither has it. Looking at one alone would pass for a chat that had merely moved to the
  // other.
  bool listedAnywhere(const Uuid& id) const {
    const auto open = listed();
    const auto& headers = model->chats().visibleLockedHeaders();
    return std::find(open.begin(), open.end(), id) != open.end() ||
           std::any_of(headers.begin(), headers.end(), [&](const LockedChatHeader& h) { return h.id == id; });
  }
  bool searchable(const Uuid& id) const {
    const auto found = ids(model->chats().searchableConversations());
    return std::find(found.begin(), found.end(), id) != found.end();
  }
};

TEST_F(LockOperationsTest, LockingRefusesWhatItCannotLockAndLeavesTheChatAsItWas) {
  struct Case {
    const char* name;
    // A function and not a finished chat, so that each chat is created in its own turn of the loop
    // and not while the table is built.
    std::function<Uuid()> chat;
    std::string password;
    // Empty means the lock is refused without a sentence, as for an id that belongs to no chat.
    std::optional<std::string> sentence;
  };
  const std::vector<Case> cases{
      {"an incognito chat",
       [&] { return add(Conversation::started(false, true)).id; }, kPassword,
       "Incognito chats are never saved, so they can’t be locked."},
      {"seven characters", [&] { return add(chatWith({user("a")})).id; }, "sevench",
       "Use at least 8 characters. A longer sentence is stronger than a short, tricky word."},
      {"no such chat", [] { return Uuid::random(); }, kPassword, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left behind. Without this the last case, which expects no
    // sentence, would find the one about 8 characters.
    locks().setLockError(std::nullopt);
    const Uuid id = c.chat();
    waitForSaves();
    EXPECT_FALSE(lockChat(id, c.password));
    EXPECT_EQ(locks().lockError(), c.sentence);
    EXPECT_FALSE(locks().lockBusy());
    EXPECT_FALSE(model->locks().lockRecords().contains(id));
    EXPECT_FALSE(locks().holdsChatKey(id));
    waitForSaves();
    // Asking for the lock record of a chat that has none throws, so the exception is the proof
    // that nothing was written.
    EXPECT_THROW(store->lockRecord(id), std::exception) << "nothing locked on disk";
  }
}

TEST_F(LockOperationsTest, AChatIsNotLockedWhileItIsAnswering) {
  // The reply stops at `hold()` after "Half" and goes on once `released` is set, which keeps the
  // chat answering for as long as the test needs.
  script->reply = {text("Half"), hold(), text(" done")};
  const Conversation chat = select(chatWith({user("hello")}));
  ASSERT_TRUE(model->sending().send("question"));
  ASSERT_TRUE(waitUntil([&] { return model->sending().reply().streamingText() == "Half"; }));
  EXPECT_FALSE(lockChat(chat.id));
  EXPECT_EQ(locks().lockError(), "Wait for the reply to finish, then lock this chat.");
  EXPECT_FALSE(model->locks().lockRecords().contains(chat.id));
  script->released = true;
  waitIdle();
  // The same call that was refused now succeeds, so the running reply was the one obstacle and the
  // refusal left nothing behind that blocks a later lock.
  EXPECT_TRUE(lockChat(chat.id));
}

TEST_F(LockOperationsTest, ALockedChatStaysOpenUntilLeftAndItsCodeIsForItsOwnSheetOnly) {
  const Conversation other = add(chatWith({user("other")}));
  const Conversation chat = select(chatWith({user("secret")}));
  // Exactly 8 characters with the space counted, the shortest password accepted; the 7 of
  // "sevench" are refused above.
  ASSERT_TRUE(lockChat(chat.id, "eight ch"));
  EXPECT_FALSE(locks().lockBusy());
  EXPECT_EQ(locks().lockError(), std::nullopt);
  EXPECT_TRUE(isOpen(chat.id));
  EXPECT_EQ(model->selectedID(), chat.id);
  EXPECT_TRUE(locks().holdsChatKey(chat.id));
  const auto code = locks().recoveryCodeFor(chat.id);
  ASSERT_TRUE(code.has_value());
  // Six groups of four characters with five dashes between them: 24 + 5 = 29.
  EXPECT_EQ(code->size(), 29u);
  EXPECT_EQ(locks().recoveryCodeFor(other.id), std::nullopt);
  waitForSaves();
  // Goes the whole way from disk without the key the model holds: the password and the stored
  // record give the key, and the key opens the file. The chat is still open in the app at this
  // point, so the file is already locked before the user leaves.
  EXPECT_EQ(store->openLocked(chat.id, ChatLock::unlock(store->lockRecord(chat.id), ChatLock::Password{"eight ch"}))
                .messages,
            chat.messages);
  // A locked chat drops out of search as soon as it is locked, even while it is open and selected.
  EXPECT_FALSE(searchable(chat.id));

  // Taken before the chat is left, as a lower bound for the time in the header that replaces it.
  const Date before = currentDate();
  // Moving the selection away is what seals the chat; no call to `lockNow` is needed here.
  model->setSelectedID(other.id);
  ASSERT_TRUE(waitUntil([&] { return isSealed(chat.id); }));
  EXPECT_GE(model->locks().lockedHeaders().at(chat.id).updatedAt, before);
  ASSERT_EQ(model->chats().visibleLockedHeaders().size(), 1u);
  EXPECT_EQ(model->chats().visibleLockedHeaders().front().id, chat.id);

  locks().clearRecoveryCode();
  EXPECT_EQ(locks().recoveryCodeFor(chat.id), std::nullopt);
}

TEST_F(LockOperationsTest, AChatLockedWithHidingIsListedNowhereOnceLeft) {
  const Conversation other = add(chatWith({user("other")}));
  const Conversation chat = select(chatWith({user("secret")}));
  ASSERT_TRUE(lockChat(chat.id, kPassword, true));
  EXPECT_TRUE(model->locks().hiddenIDs().contains(chat.id));
  EXPECT_TRUE(listedAnywhere(chat.id)) << "listed while it is the selected chat";
  model->setSelectedID(other.id);
  // Checked before waiting for the seal: the chat has to vanish from the lists together with the
  // selection change, not some moments later when sealing is done.
  EXPECT_FALSE(listedAnywhere(chat.id));
  ASSERT_TRUE(waitUntil([&] { return isSealed(chat.id); }));
  EXPECT_FALSE(listedAnywhere(chat.id));
  EXPECT_FALSE(searchable(chat.id));
}

// A to-do found in a chat says where it came from by the chat's title only while the chat is neither locked
// nor hidden: locking it, with hiding or without, leaves "From a hidden chat" in the list, and the title is
// not kept with the to-dos, also not one an older version kept there.
TEST_F(LockOperationsTest, AChatsToDosNoLongerNameItOnceItIsLockedOrHidden) {
  const std::string title = "Divorce lawyer Smith";
  // Every request gets this fixed reply with one to-do. Together with the one planted below, each
  // round ends up with two rows.
  script->answer = [](const ChatRequest&, std::stop_token) {
    return std::string(R"({"todos":[{"text":"Send the papers","who":"me"}]})");
  };
  library().setKbModelNames({{"ollama", "qwen3:8b"}});
  TodoPanelView panel;
  panel.setModel(&calendar());
  // Reads the panel's rows as pairs of the source text shown and the chat id offered with it, so
  // both can be compared in one go.
  const auto lines = [&] {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < panel.rows()->rowCount(); ++i) {
      const QModelIndex at = panel.rows()->index(i);
      out.emplace_back(at.data(TodoRows::SourceRole).toString().toStdString(),
                       at.data(TodoRows::ConversationRole).toString().toStdString());
    }
    return out;
  };
  int run = 0;
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "locked and hidden" : "locked");
    const auto todos = std::make_shared<TodoStore>(dir / ("todos" + std::to_string(++run)), SecretBox(SecretBox::generateKey()));
    calendar().setTodoStore(todos);
    const Conversation other = add(chatWith({user("other")}));
    const Conversation chat = add(chatWith({user("Send the papers to the lawyer."), assistant("Noted.")}, title));
    model->setSelectedID(chat.id);
    // What an older version kept: the chat's title with the to-do.
    calendar().setTodos({TodoItem::make("Call the court", title, chat.id, std::nullopt, currentDate())});

    // The extraction ends in a review, not in the list; the found to-do is added when the review
    // is applied with its items.
    calendar().extractTodos();
    ASSERT_TRUE(waitUntil([&] { return calendar().todoReview().has_value(); }));
    const TodoReview review = *calendar().todoReview();
    calendar().applyTodoReview(review, review.items);
    const std::pair<std::string, std::string> named{"From “" + title + "”", chat.id.string()};
    // The planted and the extracted to-do look alike here. Seeing the title in both first shows
    // that the later change comes from the lock.
    ASSERT_EQ(lines(), (std::vector{named, named}));

    ASSERT_TRUE(lockChat(chat.id, kPassword, hide));
    // The row loses the chat's id as well as its title, so the panel no longer points to the chat.
    const std::pair<std::string, std::string> unnamed{"From a hidden chat", ""};
    EXPECT_EQ(lines(), (std::vector{unnamed, unnamed}));
    model->setSelectedID(other.id);  // left, so it is sealed
    ASSERT_TRUE(waitUntil([&] { return isSealed(chat.id); }));
    EXPECT_EQ(lines(), (std::vector{unnamed, unnamed}));

    // The store is written once for the review and again once the chat is locked: wait for the second.
    const auto unnamedOnDisk = [&] {
      const auto stored = todos->load();
      // The count is needed because `all_of` is true for an empty list: a store with nothing in it
      // yet would otherwise end the wait too early.
      return stored.size() == 2 &&
             std::all_of(stored.begin(), stored.end(), [](const TodoItem& item) { return !item.source; });
    };
    EXPECT_TRUE(waitUntil(unnamedOnDisk));
    for (const TodoItem& item : todos->load()) {
      EXPECT_EQ(item.source, std::nullopt) << item.text;
      // The stored to-do still knows its chat by id; it is the title that is gone from disk, while
      // the panel withholds both.
      EXPECT_EQ(item.conversationID, chat.id) << item.text;
    }
  }
}

// The copy sealed is the chat as it is once the keys exist, so a message saved meanwhile is not left behind
// in an open file nor lost.
TEST_F(LockOperationsTest, AMessageSavedWhileTheKeysAreDerivedIsSealedWithTheChat) {
  const Conversation chat = select(chatWith({user("first")}));
  // The task starts running when it is created and returns here at its first wait. Keeping it
  // instead of awaiting it lets the next two lines happen in the middle of the lock.
  QCoro::Task<bool> locking = locks().lockChat(chat.id, kPassword, false);
  model->mutateSelected([](Conversation& c) { c.messages.push_back(assistant("said during the derivation")); });
  model->chats().persist(*model->selectedChat());
  ASSERT_TRUE(QCoro::waitFor(std::move(locking)));
  waitForSaves();
  EXPECT_THROW(store->load(chat.id), TranscriptError) << "the file is locked, not open";
  const auto key = ChatLock::unlock(store->lockRecord(chat.id), ChatLock::Password{kPassword});
  // Both messages in their order: the one from before the lock began and the one saved while it
  // ran. A copy taken at the start would hold just the first.
  EXPECT_EQ(store->openLocked(chat.id, key).messages,
            (std::vector{user("first"), assistant("said during the derivation")}));
}

TEST_F(LockOperationsTest, ALockCancelledWhileItsKeysAreDerivedChangesNothing) {
  const Conversation chat = select(chatWith({user("first")}));
  model->chats().persist(chat);
  waitForSaves();
  // Locks with hiding, so that the check of the hidden ids below has something to catch if the
  // cancel came through only in part.
  QCoro::Task<bool> locking = locks().lockChat(chat.id, kPassword, true);
  // Comes before the task is awaited, while the lock is still under way. The awaited result is
  // then false, the same as for a refused lock.
  locks().cancelLock(chat.id);
  EXPECT_FALSE(QCoro::waitFor(std::move(locking)));
  waitForSaves();
  EXPECT_FALSE(model->locks().lockRecords().contains(chat.id));
  EXPECT_FALSE(model->locks().hiddenIDs().contains(chat.id));
  EXPECT_EQ(locks().recoveryCodeFor(chat.id), std::nullopt);
  EXPECT_FALSE(locks().lockBusy());
  // A plain `load` works, so the file is still an open one with its message intact.
  EXPECT_EQ(store->load(chat.id).messages, chat.messages);
}

TEST_F(LockOperationsTest, ASealedChatOpensWithItsPasswordOrItsRecoveryCode) {
  struct Case {
    const char* name;
    bool byCode;
    // Turns the code the app showed into what the user types; the password case ignores it.
    std::function<std::string(const std::string& code)> typed;
  };
  const std::vector<Case> cases{
      {"the password", false, [](const std::string&) { return std::string(kPassword); }},
      {"the code as shown", true, [](const std::string& code) { return code; }},
      {"the code in lower case without dashes", true,
       [](const std::string& code) {
         std::string typed;
         // The cast to `unsigned char` matters because `std::tolower` is undefined for negative
         // values, which a plain `char` can have.
         for (char c : code)
           if (c != '-') typed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         return typed;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Conversation other = select(chatWith({user("other")}));
    const Conversation chat = add(chatWith({user("secret")}));
    ASSERT_TRUE(lockChat(chat.id));
    const std::string code = *locks().recoveryCodeFor(chat.id);
    locks().lockNow(chat.id);
    ASSERT_TRUE(waitUntil([&] { return isSealed(chat.id); }));
    // Leaves the chat list on purpose, so that the check for `SidebarMode::chats` below shows that
    // unlocking switches back to it.
    model->setSidebarMode(SidebarMode::notes);

    EXPECT_TRUE(unlock(chat.id, c.typed(code), c.byCode));
    // The opened chat goes to the front, although `add` had put it at the end behind the other
    // one.
    EXPECT_EQ(model->chats().conversations().front().id, chat.id);
    EXPECT_EQ(model->chats().conversations().front().messages, chat.messages);
    EXPECT_EQ(model->selectedID(), chat.id);
    EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
    EXPECT_FALSE(model->locks().lockedHeaders().contains(chat.id));
    EXPECT_TRUE(locks().holdsChatKey(chat.id));
    EXPECT_FALSE(locks().lockBusy());
    EXPECT_EQ(locks().lockError(), std::nullopt);
    EXPECT_TRUE(isOpen(other.id));
  }
}

TEST_F(LockOperationsTest, AWrongSecretLeavesTheChatSealedAndSaysWhichWasWrong) {
  const Uuid id = sealedChat();
  EXPECT_FALSE(unlock(id, "not the password"));
  EXPECT_EQ(locks().lockError(), "That password didn't open the chat.");
  // Has the shape of a real code, 24 letters and five dashes, and the flag makes it tried as a
  // code. The sentence that follows differs from the one for a password.
  EXPECT_FALSE(unlock(id, "AAAA-AAAA-AAAA-AAAA-AAAA-AAAA", true));
  EXPECT_EQ(locks().lockError(), "That recovery code didn't open the chat. Check it for typing mistakes.");
  EXPECT_TRUE(isSealed(id));
  EXPECT_EQ(model->chats().visibleLockedHeaders().size(), 1u);
  EXPECT_FALSE(locks().lockBusy());
}

// The unlock field's Return with nothing typed, and a second Return while the first unlock runs.
TEST_F(LockOperationsTest, AnEmptyFieldStartsNoUnlockAndTwoUnlocksRunOneAfterTheOther) {
  const Uuid id = sealedChat();
  // Planted so that the check after the empty attempt can tell "nothing happened" from "the error
  // was cleared".
  locks().setLockError("shown before");
  EXPECT_FALSE(unlock(id, ""));
  EXPECT_FALSE(locks().lockBusy());
  EXPECT_EQ(locks().lockError(), "shown before");

  QCoro::Task<bool> first = locks().unlockChat(id, kPassword, false);
  QCoro::Task<bool> second = locks().unlockChat(id, kPassword, false);
  // A key that comes back before its task gets to wait for it ends that unlock at once (a loaded machine);
  // an unlock still at work holds the turn, and the other waits for it.
  EXPECT_EQ(locks().lockBusy(), !first.isReady() || !second.isReady());
  EXPECT_TRUE(QCoro::waitFor(std::move(first)));
  EXPECT_EQ(locks().lockBusy(), !second.isReady()) << "the second waits its turn";
  // The second unlock finds the chat already open and still reports success; the count below makes
  // sure it did not add the chat again.
  EXPECT_TRUE(QCoro::waitFor(std::move(second)));
  EXPECT_FALSE(locks().lockBusy());
  EXPECT_EQ(std::count_if(model->chats().conversations().begin(), model->chats().conversations().end(),
                          [&](const Conversation& c) { return c.id == id; }),
            1)
      << "opened once, not twice";
}

TEST_F(LockOperationsTest, APasswordTypedDecomposedOpensWhenTypedPrecomposed) {
  // The same words in two encodings: the first writes é as e plus a combining accent, two code
  // points, the second as one. The bytes differ, so the password has to be brought to one form
  // before a key is derived.
  const std::string decomposed = "cafe\u0301 cre\u0300me", precomposed = "caf\u00e9 cr\u00e8me";
  const Uuid id = sealedChat(decomposed);
  EXPECT_TRUE(unlock(id, precomposed));
  EXPECT_TRUE(QCoro::waitFor(locks().removeChatLock(id, precomposed)));
}

TEST_F(LockOperationsTest, TakingTheLockOffNeedsTheOpenChatAndItsPassword) {
  const Uuid sealed = sealedChat();
  // A sealed chat gives false even with the right password and sets no error; it has to be opened
  // before its lock can come off.
  EXPECT_FALSE(QCoro::waitFor(locks().removeChatLock(sealed, kPassword))) << "sealed: nothing to take off";
  EXPECT_TRUE(isSealed(sealed));
  EXPECT_EQ(locks().lockError(), std::nullopt);

  const Conversation chat = select(chatWith({user("secret")}));
  ASSERT_TRUE(lockChat(chat.id, kPassword, true));
  // Marks the chat as revealed by hand, so that taking the lock off has an entry to remove from
  // that set too.
  locks().setHiddenRevealed({chat.id});
  EXPECT_FALSE(QCoro::waitFor(locks().removeChatLock(chat.id, "wrong password")));
  EXPECT_EQ(locks().lockError(), "That password didn't open the chat.");
  EXPECT_TRUE(locks().holdsChatKey(chat.id));

  EXPECT_TRUE(QCoro::waitFor(locks().removeChatLock(chat.id, kPassword)));
  EXPECT_EQ(model->notices().info(), "The lock is off. This chat is saved like any other chat.");
  EXPECT_FALSE(model->locks().lockRecords().contains(chat.id));
  EXPECT_FALSE(locks().holdsChatKey(chat.id));
  EXPECT_FALSE(model->locks().hiddenIDs().contains(chat.id));
  EXPECT_FALSE(model->locks().hiddenRevealed().contains(chat.id));
  EXPECT_TRUE(searchable(chat.id));
  waitForSaves();
  EXPECT_EQ(store->load(chat.id).messages, chat.messages);

  // Saved open from now on.
  model->mutateSelected([](Conversation& c) { c.messages.push_back(assistant("later")); });
  model->chats().persist(*model->selectedChat());
  waitForSaves();
  // The message from the start and the one added after the lock came off, read without a key.
  EXPECT_EQ(store->load(chat.id).messages.size(), 2u);
  EXPECT_EQ(model->notices().error(), std::nullopt);
}

TEST_F(LockOperationsTest, APasswordRevealsExactlyTheHiddenChatsItLocked) {
  // Stays selected throughout, so that the chats sealed below are never the current one and any
  // move of the selection would show.
  const Conversation plain = select(chatWith({user("plain")}));
  const Uuid a = sealedChat("first password", true, "a");
  const Uuid b = sealedChat("first password", true, "b");
  const Uuid c = sealedChat("second password", true, "c");
  // Shares its password with `a` and `b` but is not hidden. It catches a reveal that tries the
  // password on every sealed chat.
  const Uuid shown = sealedChat("first password", false, "shown");
  for (const Uuid& id : {a, b, c}) EXPECT_FALSE(listedAnywhere(id));
  model->setSidebarMode(SidebarMode::notes);

  EXPECT_TRUE(reveal("first password"));
  EXPECT_EQ(locks().lockError(), std::nullopt);
  EXPECT_FALSE(locks().lockBusy());
  EXPECT_EQ(model->locks().hiddenRevealed(), (std::set<Uuid>{a, b}));
  EXPECT_TRUE(listedAnywhere(a));
  EXPECT_TRUE(listedAnywhere(b));
  EXPECT_FALSE(listedAnywhere(c));
  EXPECT_TRUE(isSealed(shown)) << "not hidden: not revealed";
  // Unlike unlocking a single chat, a reveal leaves the selection where it was and just brings the
  // chats back into the list.
  EXPECT_EQ(model->selectedID(), plain.id);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  // Revealed is not the same as unlocked for good: the chat still has its lock, so search leaves
  // it out.
  EXPECT_FALSE(searchable(a));

  // Revealed chats stay open and listed when the user moves between chats.
  model->setSelectedID(a);
  model->setSelectedID(plain.id);
  settle();
  EXPECT_TRUE(isOpen(a));
  EXPECT_TRUE(listedAnywhere(a));

  // Nothing more to open: the same sentence as a wrong password.
  EXPECT_FALSE(reveal("first password"));
  EXPECT_EQ(locks().lockError(), "That password doesn’t open any hidden chat.");
  // A recovery code is never tried by a reveal.
  EXPECT_FALSE(reveal("AAAA-AAAA-AAAA-AAAA-AAAA-AAAA"));
  EXPECT_FALSE(listedAnywhere(c));

  locks().hideRevealedAgain();
  // The lists must change at once, before sealing is done, so these checks come ahead of the wait.
  EXPECT_TRUE(model->locks().hiddenRevealed().empty());
  EXPECT_FALSE(listedAnywhere(a));
  EXPECT_FALSE(listedAnywhere(b));
  ASSERT_TRUE(waitUntil([&] { return isSealed(a) && isSealed(b); }));
  EXPECT_FALSE(listedAnywhere(a));
  EXPECT_EQ(model->selectedID(), plain.id);
}

TEST_F(LockOperationsTest, RevealingWithNoHiddenChatSaysThePasswordOpensNone) {
  select(chatWith({user("plain")}));
  // Gives the same sentence as a wrong password, so the answer does not tell whether there are
  // hidden chats at all.
  EXPECT_FALSE(reveal(kPassword));
  EXPECT_EQ(locks().lockError(), "That password doesn’t open any hidden chat.");
  EXPECT_FALSE(locks().lockBusy());
}

TEST_F(LockOperationsTest, HidingAgainMovesTheSelectionOffTheRevealedChat) {
  struct Case {
    const char* name;
    bool otherChat;      // an ordinary chat is open
    bool sealedShown;    // a locked chat that is not hidden is listed
    bool expectOther;    // the selection ends on the ordinary chat
    bool expectSealed;   // ... else on the listed locked chat, else on none
  };
  const std::vector<Case> cases{
      {"an ordinary chat", true, true, true, false},
      {"only a listed locked chat", false, true, false, true},
      {"nothing else", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one model, so the selection, the lists and the lock sets are emptied first;
    // a chat left from the case before could otherwise receive the selection.
    model->setSelectedID(std::nullopt);
    model->chats().setConversations({});
    locks().setLockedHeaders({});
    locks().setHiddenIDs({});
    locks().setHiddenRevealed({});
    // An empty value means that the case has no such chat, and also serves as the expected
    // selection when nothing is left to select.
    std::optional<Uuid> other, sealed;
    if (c.otherChat) other = add(chatWith({user("other")})).id;
    if (c.sealedShown) sealed = sealedChat(kPassword, false, "listed");
    const Uuid hidden = sealedChat("hidden password", true, "hidden");
    ASSERT_TRUE(reveal("hidden password"));
    model->setSelectedID(hidden);
    // The revealed chat stands at the front while it is selected, so simply taking the first chat
    // of the list would choose the very one being hidden.
    ASSERT_EQ(model->chats().conversations().front().id, hidden) << "first in the list";

    locks().hideRevealedAgain();
    // An ordinary chat wins over a listed locked one: the first case has both and ends on `other`,
    // the second has just the locked one, the third ends with no selection. It is checked before
    // the wait, so the selection has already moved while sealing goes on.
    EXPECT_EQ(model->selectedID(), c.expectOther ? other : (c.expectSealed ? sealed : std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return isSealed(hidden); }));
    EXPECT_FALSE(listedAnywhere(hidden));
  }
}

TEST_F(LockOperationsTest, TheListsFollowEveryChangeOfTheirInputs) {
  const Conversation first = select(chatWith({user("first")}));
  const Conversation second = add(chatWith({user("second")}));
  EXPECT_EQ(listed(), (std::vector{first.id, second.id}));
  // Sets each input directly, without any real lock, to see that the lists are worked out anew
  // after every single change.
  locks().setHiddenIDs({second.id});
  EXPECT_EQ(listed(), (std::vector{first.id}));
  EXPECT_EQ(ids(model->chats().searchableConversations()), (std::vector{first.id}));
  // A hidden chat is listed while it is selected and drops out again when the selection leaves it.
  model->setSelectedID(second.id);
  EXPECT_EQ(listed(), (std::vector{first.id, second.id}));
  EXPECT_FALSE(model->chats().isHiddenFromList(second.id));
  model->setSelectedID(first.id);
  EXPECT_TRUE(model->chats().isHiddenFromList(second.id));
  locks().setHiddenRevealed({second.id});
  EXPECT_EQ(listed(), (std::vector{first.id, second.id}));
  // Removes the first chat in place; the second stays listed because it is still marked as
  // revealed.
  model->chats().modifyConversations([](auto& list) { list.erase(list.begin()); });
  EXPECT_EQ(listed(), (std::vector{second.id}));

  const Uuid sealed = Uuid::random();
  EXPECT_TRUE(model->chats().visibleLockedHeaders().empty());
  locks().setLockedHeaders({{sealed, LockedChatHeader{sealed, currentDate(), false}}});
  ASSERT_EQ(model->chats().visibleLockedHeaders().size(), 1u);
  // A lock record alone takes the second chat out of search. It was the last one left, so the
  // result is empty.
  locks().setLockRecords({{second.id, LockRecord{}}});
  EXPECT_TRUE(model->chats().searchableConversations().empty());
}

// The tests above derive with one round; the counts every lock is made with work end to end too.
TEST_F(LockOperationsTest, TheRealCountsLockAndOpenAChat) {
  Services services = testServices();
  // The default counts replace the quick ones of the fixture. They have to be set before
  // `makeModel`, which takes the services over.
  services.lockCost = LockCost{};
  model = makeModel(std::move(services));
  wire();
  store = openStore();
  const Conversation chat = select(chatWith({user("secret")}));
  ASSERT_TRUE(lockChat(chat.id));
  waitForSaves();
  const LockRecord record = store->lockRecord(chat.id);
  // The counts are read from the record on disk, since opening the chat later depends on what was
  // stored with it.
  EXPECT_EQ(record.iterations, 600000);
  EXPECT_EQ(record.recoveryIterations, 200000);
  locks().lockNow(chat.id);
  ASSERT_TRUE(waitUntil([&] { return isSealed(chat.id); }));
  EXPECT_TRUE(unlock(chat.id, kPassword));
}

}  // namespace

}  // namespace lock_operations_tests
