// The open chats' state made from a host of the test's own, without an app model or a window: the save
// queue's order and folding, deleting and renaming chats, the sidebar's and search's lists, and the list
// model QML reads.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QSignalSpy>
#include <QThreadPool>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <semaphore>
#include <set>

#include "Chat/ChatsState.hpp"
#include "Palette/PaletteIndex.hpp"
#include "Records/ChatList.hpp"
#include "ChatModelFixture.hpp"
#include "NoticeLog.hpp"

namespace chats_state_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Lock state kept in plain fields: the test says which chats are sealed, locked, hidden or revealed.
class FakeLocks final : public ChatLocks {
 public:
  // Writing to these fields signals nothing, so a test that checks the lists calls
  // lockStateChanged after it has changed them.
  LockedHeaderMap headers;
  LockRecordMap records;
  UuidSet hidden;
  UuidSet revealed;
  // A list rather than a set, so that a chat forgotten twice would show in the comparison.
  std::vector<Uuid> forgotten;
  UuidSet working;

  const LockedHeaderMap& lockedHeaders() const override { return headers; }
  const LockRecordMap& lockRecords() const override { return records; }
  const UuidSet& hiddenIDs() const override { return hidden; }
  const UuidSet& hiddenRevealed() const override { return revealed; }
  bool worksOn(const Uuid& id) const override { return working.contains(id); }
  Writing writingOf(const Uuid&) const override { return {}; }
  void addSealed(const std::vector<LockedChatHeader>&) override {}
  void forget(const Uuid& id) override { forgotten.push_back(id); }
  void lockWhenLeft(const Uuid&) override {}
  QCoro::Task<> lockNowAndMoveOn(Uuid) override { co_return; }
  void hideRevealedAgain() override {}
};

// A host that keeps the open chat, the place and the prompts in memory, with a real store in a folder of
// the test's own.
class FakeHost final : public ChatsHost {
 public:
  // Null until a test sets it; the "no store" case below relies on that.
  std::shared_ptr<TranscriptStore> transcripts;
  FakeLocks chatLocks;
  std::optional<Uuid> selected;
  int chatsShown = 0;
  int composerFocused = 0;
  bool privateByDefault = false;
  // The prompt's pending answer, given when the test says so.
  std::function<void(std::optional<std::string>)> promptAnswer;
  std::string prompted;
  std::set<Uuid> answeringIDs;

  std::shared_ptr<TranscriptStore> store() const override { return transcripts; }
  // The interface hands out changeable locks from a const method. The cast is well defined because
  // the hosts made here are not const objects.
  ChatLocks& locks() const override { return const_cast<FakeLocks&>(chatLocks); }
  std::optional<Uuid> selectedID() const override { return selected; }
  // Told of each selection as it is made.
  std::function<void(const std::optional<Uuid>&)> selecting;
  // Records the choice without calling selectionChanged, so a test that needs the chats to follow
  // calls it itself or does so from `selecting`. The field is set first, so that code run from the
  // callback already sees the new id through selectedID.
  void select(std::optional<Uuid> id) override {
    selected = id;
    if (selecting) selecting(id);
  }
  void showChats() override { ++chatsShown; }
  void focusComposer() override { ++composerFocused; }
  bool newChatsPrivate() const override { return privateByDefault; }
  bool promptTitle(const std::string& current, std::function<void(std::optional<std::string>)> answer) override {
    // The callback is kept instead of being answered here, so a test can open another chat between
    // the question and its answer.
    prompted = current;
    promptAnswer = std::move(answer);
    return true;
  }
  bool chooseFiles(FilePanelRequest, std::function<void(std::vector<fs::path>)>) override { return false; }
  bool sendUnderWay() const override { return false; }
  bool answering(const Uuid& id) const override { return answeringIDs.contains(id); }
  ProviderKind providerKind() const override { return ProviderKind::ollama; }
  ModelChoice titleModel() const override { return {}; }
  QCoro::Task<ModelChoice> chatModel() override { co_return ModelChoice{}; }
  HideList hideList() const override { return {}; }
  bool hideListFailed() const override { return false; }
  std::vector<RetrievalSource> librarySources() override { return {}; }
};

Conversation chatTitled(std::string title) {
  Conversation chat = Conversation::started(false, false);
  chat.title = std::move(title);
  return chat;
}

class ChatsStateTest : public ::testing::Test {
 protected:
  TempDir dir;
  // The order of these members matters: `chats` is built on the log's context and the host, so it
  // is declared after both and is destroyed before them.
  FakeHost host;
  NoticeLog log;
  std::vector<std::string>& errors = log.errors;
  ChatsState chats{log.context(), host};

  ChatsStateTest() {
    // This runs after `chats` has been built, so the host had no store at that moment. The tests
    // rely on the state asking the host for its store when it needs one.
    host.transcripts = std::make_shared<TranscriptStore>(dir / "Transcripts", SecretBox(SecretBox::generateKey()));
  }

  // A failed ASSERT leaves just this helper, not the test that called it. A test that must not go
  // on checks again for itself, as the first one below does.
  void waitForSaves() { ASSERT_TRUE(waitUntil([&] { return !chats.isSavingConversations(); }, 10s)); }

  std::vector<std::string> titles(const std::vector<const ChatSummary*>& list) const {
    std::vector<std::string> out;
    for (const ChatSummary* chat : list) out.push_back(chat->title);
    return out;
  }
};

}  // namespace

// ---- The save queue ----

TEST_F(ChatsStateTest, TwoQuickEditsOfOneChatEndWithTheNewerOnDisk) {
  Conversation chat = Conversation::started(true, false);
  // Five saves are asked with no wait between them. If an older copy were written last, the file
  // would hold an earlier number than 5.
  for (int edit = 1; edit <= 5; ++edit) {
    chat.title = "Edit " + std::to_string(edit);
    chats.saveConversation(chat);
  }
  waitForSaves();
  ASSERT_FALSE(chats.isSavingConversations());
  EXPECT_EQ(host.transcripts->load(chat.id).title, "Edit 5");
  EXPECT_TRUE(errors.empty());
}

TEST_F(ChatsStateTest, ASaveThatFailsIsReported) {
  Conversation chat = Conversation::started(true, false);
  fs::create_directories(host.transcripts->fileOf(chat.id));  // a folder where the chat's file should be
  chats.saveConversation(chat);
  waitForSaves();
  ASSERT_EQ(errors.size(), 1u);
  // rfind with position 0 matches at the very start or not at all, so this tests the prefix and
  // leaves the reason after it open.
  EXPECT_EQ(errors[0].rfind("Couldn’t save your conversation: ", 0), 0u);
}

TEST_F(ChatsStateTest, ASaveAskedWhileOneRunsIsFoldedIntoTheNewestAndItsWaiterHearsOfThatWrite) {
  Conversation chat = chatTitled("First");
  chats.saveConversation(chat);  // written at once, on the pool
  // A save counts as waiting while it is queued behind another. The first is already being
  // written, so nothing waits yet.
  EXPECT_FALSE(chats.saveWaiting(chat.id));
  chat.title = "Second";
  std::optional<std::string> onDiskWhenSecondHeard;
  bool secondSaved = false;
  const auto awaitSecond = [&]() -> QCoro::Task<> {
    const auto saved = co_await chats.saveAndWait(chat);
    secondSaved = static_cast<bool>(saved);
    // The file is read as soon as the waiter resumes. Had it been told of the first write, this
    // could have read "First".
    onDiskWhenSecondHeard = host.transcripts->load(chat.id).title;
  };
  // A QCoro task runs at once up to its first suspension, so the second save has been asked before
  // the title changes to "Third". The lambda is kept in a variable because the suspended coroutine
  // still uses its captures.
  QCoro::Task<> second = awaitSecond();
  EXPECT_TRUE(chats.saveWaiting(chat.id));
  chat.title = "Third";
  chats.saveConversation(chat);  // takes the waiting save's place, and its waiter
  waitForSaves();
  // An idle queue does not by itself show that the waiter has resumed, so its result is waited for
  // separately.
  ASSERT_TRUE(waitUntil([&] { return onDiskWhenSecondHeard.has_value(); }));
  EXPECT_TRUE(secondSaved);
  // The second copy was never written on its own: the write its caller heard of is the third's.
  EXPECT_EQ(*onDiskWhenSecondHeard, "Third");
  EXPECT_EQ(host.transcripts->load(chat.id).title, "Third");
}

TEST_F(ChatsStateTest, ASaveWithoutAStoreOrOfADeletedChatIsRefusedToItsWaiter) {
  struct Case {
    const char* name;
    bool withStore;
    bool deleted;
  };
  for (const Case& c : std::vector<Case>{{"no store", false, false}, {"deleted chat", true, true}}) {
    SCOPED_TRACE(c.name);
    // Each case has a host and a state of its own, so the deletion in one cannot affect the other.
    FakeHost own;
    if (c.withStore)
      own.transcripts = std::make_shared<TranscriptStore>(dir / c.name, SecretBox(SecretBox::generateKey()));
    ChatsState state{AppContext{}, own};
    Conversation chat = chatTitled("Plans");
    state.setConversations({chat});
    if (c.deleted) QCoro::waitFor(state.deleteConversation(chat.id));
    // Left empty until the wait ends, so a save that never answered would differ from one that was
    // refused: an empty optional is not equal to false.
    std::optional<bool> saved;
    // The lambda is a temporary, which is enough here: waitFor blocks within the same expression,
    // so the captures live until the coroutine has finished.
    QCoro::waitFor([&]() -> QCoro::Task<> { saved = static_cast<bool>(co_await state.saveAndWait(chat)); }());
    EXPECT_EQ(saved, false);
    if (c.withStore) {
      EXPECT_FALSE(fs::exists(own.transcripts->fileOf(chat.id)));
    }
  }
}

// ---- Deleting ----

TEST_F(ChatsStateTest, DeletingAsksFirstThenRemovesTheFileTheChatAndItsLockAndOpensTheNext) {
  const Conversation first = chatTitled("First"), second = chatTitled("Second");
  chats.setConversations({first, second});
  // Both chats are written first, so the check after the deletion concerns a file that was really
  // there.
  chats.saveConversation(first);
  chats.saveConversation(second);
  waitForSaves();
  host.selected = first.id;

  chats.requestDelete(Uuid::random());
  EXPECT_EQ(chats.pendingChatDeletion(), std::nullopt) << "an unknown chat asks nothing";
  chats.requestDelete(first.id);
  EXPECT_EQ(chats.pendingChatDeletion(), (ChatDeletion{first.id, "First", false}));
  // This id is in the lock headers but not among the conversations, so the question can be asked
  // while the title is empty.
  const Uuid sealed = Uuid::random();
  host.chatLocks.headers[sealed] = LockedChatHeader{sealed, Date{}, false};
  chats.requestDelete(sealed);
  EXPECT_EQ(chats.pendingChatDeletion(), (ChatDeletion{sealed, "", true})) << "a sealed chat's title is not known";
  // The header made up for the question is taken away so that it plays no part in the deletion or
  // in what opens next.
  host.chatLocks.headers.clear();

  // Called directly, without an answer to the pending question. The chat being deleted is the open
  // one, which is why another has to be selected.
  QCoro::waitFor(chats.deleteConversation(first.id));
  EXPECT_FALSE(fs::exists(host.transcripts->fileOf(first.id)));
  ASSERT_EQ(chats.listedChats().size(), 1u);
  EXPECT_EQ(chats.listedChats()[0].id, second.id);
  // Comparing the whole list also shows that the lock was forgotten once and that no other chat's
  // was.
  EXPECT_EQ(host.chatLocks.forgotten, std::vector<Uuid>{first.id});
  EXPECT_EQ(host.selected, second.id);

  // A save asked after the deletion does not bring the chat back.
  chats.saveConversation(first);
  waitForSaves();
  EXPECT_FALSE(fs::exists(host.transcripts->fileOf(first.id)));

  // The last chat gone, a new empty chat is opened.
  QCoro::waitFor(chats.deleteConversation(second.id));
  ASSERT_EQ(chats.conversations().size(), 1u);
  EXPECT_TRUE(chats.conversations()[0].messages.empty());
  EXPECT_EQ(host.selected, chats.conversations()[0].id);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ChatsStateTest, AChatWhoseFileCannotBeRemovedStaysWithTheReason) {
  const Conversation chat = chatTitled("Keep");
  chats.setConversations({chat});
  // A folder with a file in it where the chat's file should be cannot be removed as a file.
  fs::create_directories(host.transcripts->fileOf(chat.id));
  // The file inside is what makes removal fail: std::filesystem::remove would delete an empty
  // folder just as it does a file.
  std::ofstream(host.transcripts->fileOf(chat.id) / "inside") << "x";
  host.selected = chat.id;
  QCoro::waitFor(chats.deleteConversation(chat.id));
  ASSERT_EQ(chats.conversations().size(), 1u);
  // A failed deletion must leave the selection alone too, or the user would be moved off a chat
  // that still exists.
  EXPECT_EQ(host.selected, chat.id);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Couldn’t delete the chat: ", 0), 0u);
}

// ---- Renaming ----

TEST_F(ChatsStateTest, RenamingTrimsAndCutsTheTitleSavesItAndIgnoresBlankTitlesAndUnknownChats) {
  struct Case {
    const char* name;
    bool knownChat;
    std::string typed;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"trimmed", true, "  Garden plans \n", "Garden plans"},
      {"cut to 80 characters", true, std::string(90, 'a'), std::string(80, 'a')},
      {"blank", true, "   ", "Old"},
      {"unknown chat", false, "New", "Old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Conversation chat = chatTitled("Old");
    // Replaces the chat of the case before, so index 0 below is this case's chat.
    chats.setConversations({chat});
    chats.renameConversation(c.knownChat ? chat.id : Uuid::random(), c.typed);
    EXPECT_EQ(chats.conversations()[0].title, c.expected);
    waitForSaves();
    // "Old" marks the cases where nothing is to change. Such a chat has never been saved, so there
    // is no file to load; the other two must have reached the disk, the long one as 80 of its 90
    // letters.
    if (c.expected != "Old") {
      EXPECT_EQ(host.transcripts->load(chat.id).title, c.expected);
    }
  }
}

TEST_F(ChatsStateTest, ThePromptRenamesTheChatAskedAboutWhicheverIsOpenWhenItAnswers) {
  const Conversation first = chatTitled("First"), second = chatTitled("Second");
  chats.setConversations({first, second});
  host.selected = first.id;
  chats.promptRename();
  EXPECT_EQ(host.prompted, "First");
  // Another chat is opened while the prompt is up. An answer applied to the open chat would rename
  // "Second" instead of "First".
  host.selected = second.id;
  host.promptAnswer("Renamed");
  EXPECT_EQ(chats.conversations()[0].title, "Renamed");
  EXPECT_EQ(chats.conversations()[1].title, "Second");

  // Now "Second" is open, so this prompt is about it, and an empty answer must leave its title as
  // it was.
  chats.promptRename();
  host.promptAnswer(std::nullopt);  // cancelled
  EXPECT_EQ(chats.conversations()[1].title, "Second");
}

// ---- The lists ----

TEST_F(ChatsStateTest, TheSidebarLeavesHiddenChatsOutUnlessRevealedOrOpenAndSearchSeesNeitherLockedNorHidden) {
  const Conversation plain = chatTitled("Plain"), hidden = chatTitled("Hidden"), locked = chatTitled("Locked");
  chats.setConversations({plain, hidden, locked});
  host.chatLocks.hidden = {hidden.id};
  // A lock record without a header stands for a chat that is locked but still in memory: the
  // sidebar keeps its row, while search leaves it out.
  host.chatLocks.records[locked.id] = LockRecord{};
  chats.lockStateChanged();
  EXPECT_EQ(titles(chats.visibleConversations()), (std::vector<std::string>{"Plain", "Locked"}));
  EXPECT_TRUE(chats.isHiddenFromList(hidden.id));
  EXPECT_EQ(titles(chats.searchableConversations()), std::vector<std::string>{"Plain"});

  // Opening a hidden chat puts it back at its own place in the list, between the other two, not at
  // an end.
  host.selected = hidden.id;
  chats.selectionChanged();
  EXPECT_EQ(titles(chats.visibleConversations()), (std::vector<std::string>{"Plain", "Hidden", "Locked"}));
  // The selection is cleared first, so that what shows the hidden chat next is the revealing and
  // not its being open.
  host.selected = std::nullopt;
  chats.selectionChanged();
  host.chatLocks.revealed = {hidden.id};
  chats.lockStateChanged();
  EXPECT_EQ(titles(chats.visibleConversations()), (std::vector<std::string>{"Plain", "Hidden", "Locked"}));
  EXPECT_EQ(titles(chats.searchableConversations()), std::vector<std::string>{"Plain"}) << "revealed is still hidden";

  // A sealed chat is listed by its header until its chat is open.
  const Uuid sealed = Uuid::random();
  host.chatLocks.headers[sealed] = LockedChatHeader{sealed, Date{}, false};
  // This chat is already listed as a conversation, so its header must not add a second row. Of the
  // two headers, one is left to show.
  host.chatLocks.headers[locked.id] = LockedChatHeader{locked.id, Date{}, false};
  chats.lockStateChanged();
  ASSERT_EQ(chats.visibleLockedHeaders().size(), 1u);
  EXPECT_EQ(chats.visibleLockedHeaders()[0].id, sealed);
}

TEST_F(ChatsStateTest, ANewChatReusesAnEmptyOneUnlessIncognitoAndShowsTheChatsWithTheComposer) {
  Conversation used = chatTitled("Used");
  // With a message in it this chat is not empty, so the first call below has nothing to reuse and
  // must make a chat, which goes to the front.
  used.messages.push_back(ChatMessage{Role::user, "hello", {}, {}});
  chats.setConversations({used});
  chats.newConversation(false);
  ASSERT_EQ(chats.conversations().size(), 2u);
  const Uuid fresh = chats.conversations()[0].id;
  EXPECT_EQ(host.selected, fresh);
  host.selected = used.id;
  chats.newConversation(false);
  EXPECT_EQ(chats.conversations().size(), 2u) << "the empty chat is opened again";
  EXPECT_EQ(host.selected, fresh);
  chats.newConversation(true);
  ASSERT_EQ(chats.conversations().size(), 3u);
  EXPECT_EQ(chats.conversations()[0].isIncognito, true);
  // The call that reused the empty chat counts as well: three calls show the chats three times and
  // focus the composer three times.
  EXPECT_EQ(host.chatsShown, 3);
  EXPECT_EQ(host.composerFocused, 3);
}

// ---- The list model ----

TEST_F(ChatsStateTest, TheListModelFollowsTheChatsThroughAddingRenamingAndDeleting) {
  ConversationRows& rows = *chats.rows();
  // The tester listens to the model's signals and checks its rows and indexes at each change. In
  // Fatal mode an inconsistency, such as a row removed without being announced, aborts the run.
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const auto rowTitles = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < rows.rowCount(); ++i)
      out.push_back(rows.data(rows.index(i), ConversationRows::TitleRole).toString().toStdString());
    return out;
  };
  const Conversation first = chatTitled("First"), second = chatTitled("Second");
  chats.setConversations({first, second});
  EXPECT_EQ(rowTitles(), (std::vector<std::string>{"First", "Second"}));
  chats.newConversation(true);
  EXPECT_EQ(rows.rowCount(), 3);
  EXPECT_TRUE(rows.data(rows.index(0), ConversationRows::IncognitoRole).toBool());
  // The new incognito chat took row 0, so "First" is at row 1 and "Second" at row 2. Once "First"
  // is deleted, "Second" moves up to row 1, where the last check looks for its id.
  chats.renameConversation(second.id, "Renamed");
  EXPECT_EQ(rowTitles()[2], "Renamed");
  QCoro::waitFor(chats.deleteConversation(first.id));
  EXPECT_EQ(rows.rowCount(), 2);
  EXPECT_EQ(rows.data(rows.index(1), ConversationRows::IdRole).toString().toStdString(), second.id.string());
}

TEST_F(ChatsStateTest, ChangingTheChatsInPlaceNotifiesOnceEvenWhenNothingChanged) {
  QSignalSpy spy(&chats, &ChatsState::conversationsChanged);
  chats.modifyConversations([](auto&) {});
  EXPECT_EQ(spy.count(), 1);
  // Two chats are added within one call and bring one notification, so the count goes from 1 to 2
  // and not to 3.
  chats.modifyConversations([](auto& list) {
    list.push_back(Conversation::started(true, false));
    list.push_back(Conversation::started(true, false));
  });
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(chats.conversations().size(), 2u);
}

// ---- Chats listed from their summaries ----

namespace {

// One store's chats seen two ways: `whole` holds every chat in memory, given whole as read at start;
// `listed` lists them from their summaries and holds only what it needs. Each works on its own copy of the
// store, and every step is taken by both.
TEST_F(ChatsStateTest, AChatOpenedFromItsFileShowsOnlyOnceReadTheNewestOpeningWinsAndAnUnreadableOneStaysClosed) {
  std::vector<Uuid> ids;
  for (const char* title : {"Apples", "Brine", "Cider", "Damson", "Elder"}) {
    Conversation chat = chatTitled(title);
    chat.messages.push_back({Role::user, std::string("About ") + title, {}, {}});
    // Written straight to the store and not through the save queue, so the files are there before
    // the summaries are listed.
    host.transcripts->save(chat);
    ids.push_back(chat.id);
  }
  std::vector<ChatSummary> summaries;
  for (const StoredChatSummary& chat : host.transcripts->listSummaries()) summaries.push_back(*chat.summary());
  // Five summaries are listed, but just the first chat is handed over whole; the others have to be
  // read from their files when opened.
  chats.listStored(std::move(summaries), host.transcripts->load(ids[0]));
  host.selected = ids[0];
  chats.selectionChanged();
  // If this chat were already in memory, opening it would need no read, and the waiting tested
  // below would not take place.
  ASSERT_EQ(chats.chatInMemory(ids[1]), nullptr);
  // What the screen would show for each selection made: the whole chat, never an empty one.
  std::vector<std::string> shown;
  // Notes what is in memory at the moment of selection, as title and number of messages, then
  // tells the chats of it, which the fake host does not do by itself. A chat selected before it
  // was read would be noted as "nothing".
  host.selecting = [&](const std::optional<Uuid>& id) {
    const Conversation* chat = id ? chats.chatInMemory(*id) : nullptr;
    shown.push_back(chat ? chat->title + "/" + std::to_string(chat->messages.size()) : "nothing");
    chats.selectionChanged();
  };

  // The pool's threads are held, so both reads are still waiting when the second opening comes.
  QThreadPool& pool = *QThreadPool::globalInstance();
  std::counting_semaphore<> held(0);
  for (int i = 0; i < pool.maxThreadCount(); ++i) pool.start([&held] {
    // Each task passes the permit on after taking it, so the single release below frees all the
    // held threads one after another.
    held.acquire();
    held.release();
  });
  // Each chat read is put in memory with one change of the chats.
  QSignalSpy kept(&chats, &ChatsState::conversationsChanged);
  chats.openChat(ids[1]);
  EXPECT_EQ(host.selected, ids[0]) << "the open chat stays while the next is read";
  chats.openChat(ids[2]);
  held.release();
  // The count is 2 although one chat is shown: the dropped read also puts its chat in memory
  // before that chat is let go.
  ASSERT_TRUE(waitUntil([&] { return host.selected == ids[2] && kept.count() == 2; }));
  // Finishes the pool's work and delivers the events already posted, so that a late showing of the
  // dropped chat would be on record before the check. It also ends the tasks that use the local
  // semaphore.
  pool.waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, std::vector<std::string>{"Cider/1"}) << "the older opening was dropped";
  EXPECT_EQ(chats.chatInMemory(ids[1]), nullptr) << "and what it read let go";

  // Choosing the open chat again drops a read still going, and lets its chat go once read.
  kept.clear();
  chats.openChat(ids[3]);
  chats.openChat(ids[2]);
  // Waiting for the change proves that the read has ended. Without it, the chat could be missing
  // below merely because it had not arrived yet.
  ASSERT_TRUE(waitUntil([&] { return kept.count() == 1; }));
  EXPECT_EQ(host.selected, ids[2]);
  EXPECT_EQ(chats.chatInMemory(ids[3]), nullptr);

  // So does a chat selected directly and left before it was read (the chat left for it is read again).
  kept.clear();
  // Selecting directly makes this chat the open one before it is in memory, unlike openChat, which
  // waits for the read.
  host.select(ids[3]);
  host.select(ids[2]);
  ASSERT_TRUE(waitUntil([&] { return kept.count() == 2; }));
  EXPECT_EQ(chats.chatInMemory(ids[3]), nullptr);
  EXPECT_NE(chats.chatInMemory(ids[2]), nullptr);

  std::ofstream(host.transcripts->fileOf(ids[4]), std::ios::binary | std::ios::trunc) << "not a chat";
  // The direct selections above were noted too, so the notes are emptied before checking that a
  // failed opening selects nothing.
  shown.clear();
  chats.openChat(ids[4]);
  ASSERT_TRUE(waitUntil([&] { return !errors.empty(); }));
  EXPECT_EQ(host.selected, ids[2]);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(errors.front().starts_with("Couldn’t open the chat: ")) << errors.front();
}

TEST_F(ChatsStateTest, DeletingTheOpenChatOpensTheNextOnceReadAndNoneWhenItCannotBeRead) {
  for (const char* title : {"Apples", "Brine", "Cider"}) {
    Conversation chat = chatTitled(title);
    chat.messages.push_back({Role::user, std::string("About ") + title, {}, {}});
    host.transcripts->save(chat);
  }
  std::vector<std::string> shown;
  host.selecting = [&](const std::optional<Uuid>& id) {
    const Conversation* chat = id ? chats.chatInMemory(*id) : nullptr;
    shown.push_back(chat ? chat->title + "/" + std::to_string(chat->messages.size()) : "nothing");
    chats.selectionChanged();
  };
  // Both rounds use the same store. The first deletes one of the three chats, which leaves the
  // second round its two: one to delete and one that cannot be read.
  for (const bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "readable" : "unreadable");
    std::vector<ChatSummary> summaries;
    for (const StoredChatSummary& chat : host.transcripts->listSummaries()) summaries.push_back(*chat.summary());
    const Uuid open = summaries[0].id;
    // Copied out here because the summaries are moved away on the next line.
    const ChatSummary next = summaries[1];
    chats.listStored(std::move(summaries), host.transcripts->load(open));
    host.selected = open;
    chats.selectionChanged();
    ASSERT_EQ(chats.chatInMemory(next.id), nullptr);
    // Spoilt after its summary was listed, so the chat still has a place in the list and is chosen
    // as the next, and fails when it is read.
    if (!readable) std::ofstream(host.transcripts->fileOf(next.id), std::ios::binary | std::ios::trunc) << "not a chat";
    shown.clear();

    QCoro::waitFor(chats.deleteConversation(open));
    if (readable) {
      EXPECT_EQ(shown, std::vector<std::string>{next.title + "/1"});
      EXPECT_EQ(host.selected, next.id);
      EXPECT_TRUE(errors.empty());
    } else {
      // An empty selection is made here rather than none, since the chat that was open no longer
      // exists.
      EXPECT_EQ(shown, std::vector<std::string>{"nothing"});
      EXPECT_EQ(host.selected, std::nullopt);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_TRUE(errors.front().starts_with("Couldn’t open the chat: ")) << errors.front();
    }
    EXPECT_EQ(host.chatsShown, 0) << "the page shown stays";
  }
}

// Takes the same random chats through two states and compares them. `whole` is the measure, and
// `listed` must give equal lists and search results while holding few chats. Steps go through
// both() or open(), and expectSame waits for the background work before it compares.
class SummaryListTest : public ::testing::Test {
 protected:
  // Capitals, accents, a hyphen and an ß are mixed in, so the words kept for a chat must be folded
  // as its full text is. The query "naive", for one, is tried against chats that hold "naïve".
  const std::vector<std::string> kWords = {"orchard", "Pruning", "ladder", "apple", "cider", "harvest", "the",
                                           "café", "sourdough", "starter", "Feeding", "x-ray", "naïve", "straße"};
  // The fixed seed gives the same draws on each run, so a failure can be repeated.
  std::mt19937 random{12};
  TempDir dir;
  // One key serves both stores, because the second folder is a copy of the first one's encrypted
  // files and could not be read with another.
  const SecretBox box{SecretBox::generateKey()};
  NoticeLog log;
  FakeHost wholeHost, listedHost;
  // Declared after the log and the hosts they are built on, so they are destroyed before them.
  std::unique_ptr<ChatsState> whole, listed;
  std::vector<Uuid> ids;  // the chats in the store's order
  // How many chats the listed store has made words of.
  std::atomic<int> wordsMade = 0;

  std::string words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + kWords[random() % kWords.size()];
    return text;
  }

  // `listed` started again on its store's folder, as the app starts: the chats listed from their summaries
  // and the newest read.
  void startListed() {
    // The app's own format and maker are used, wrapped just to count, so the words are the real
    // ones and the counter tells when they had to be made.
    const TranscriptStore::Words kept = ChatWordIndex::keptWords();
    listedHost.transcripts = std::make_shared<TranscriptStore>(
        dir / "Listed", box, TranscriptStore::Clock(), TranscriptStore::Words{kept.format, [this, kept](const Conversation& chat) {
          ++wordsMade;
          return kept.make(chat);
        }});
    // The host object stays the same through a restart, so its selection and lock fields carry
    // over; the store and the state are new.
    listed = std::make_unique<ChatsState>(log.context(), listedHost);
    std::vector<ChatSummary> summaries;
    for (const StoredChatSummary& chat : listedHost.transcripts->listSummaries()) summaries.push_back(*chat.summary());
    // The id is copied before the summaries are moved into listStored.
    const Uuid newest = summaries.front().id;
    listed->listStored(std::move(summaries), listedHost.transcripts->load(newest));
  }

  void SetUp() override {
    // The whole chats' store keeps no words, as an older version's, so the listed one makes them at start.
    wholeHost.transcripts = std::make_shared<TranscriptStore>(dir / "Whole", box);
    for (int i = 0; i < 300; ++i) {
      Conversation chat = Conversation::started(i % 9 == 0, false);
      chat.title = words(1 + static_cast<int>(random() % 3));
      // From 0 to 8 messages of 2 to 13 words each, under a title of 1 to 3 words. Chats with no
      // messages at all are therefore among them.
      const int messages = static_cast<int>(random() % 9);
      for (int m = 0; m < messages; ++m)
        chat.messages.push_back({m % 2 ? Role::assistant : Role::user, words(2 + static_cast<int>(random() % 12)), {}, {}});
      wholeHost.transcripts->save(chat);
    }
    // Copied once all the chats are saved and before either state exists, so both start from equal
    // files and then change their own.
    fs::copy(dir / "Whole", dir / "Listed", fs::copy_options::recursive);

    whole = std::make_unique<ChatsState>(log.context(), wholeHost);
    std::vector<Conversation> all;
    // std::get throws if a stored chat did not come back as a conversation, so a broken start
    // fails here and not in a comparison later.
    for (StoredChat& chat : wholeHost.transcripts->listAll()) all.push_back(std::get<Conversation>(std::move(chat.value)));
    whole->setConversations(std::move(all));
    startListed();
    // This list is not updated afterwards and still names chats that a test has deleted, so later
    // steps must choose other positions.
    for (const Conversation& chat : whole->conversations()) ids.push_back(chat.id);
    open(ids.front());
  }

  // The step runs twice, first on `whole`. Random values must therefore be drawn before the call,
  // or the two states would be given different changes.
  template <class Step>
  void both(Step step) {
    step(*whole, wholeHost);
    step(*listed, listedHost);
  }

  void open(const Uuid& id) {
    both([&](ChatsState& chats, FakeHost& host) {
      // The selection is set and announced by hand, since these hosts have no `selecting`
      // callback. `whole` has the chat at once, while `listed` may have to read it, hence the
      // wait.
      host.selected = id;
      chats.selectionChanged();
    });
    ASSERT_TRUE(waitUntil([&] { return listed->chatInMemory(id) != nullptr; }));
  }

  void settle() {
    // Without this wait a chat that is neither in memory nor has its words yet would be missing
    // from the search results, and the comparison would depend on timing.
    ASSERT_TRUE(waitUntil([&] {
      if (whole->isSavingConversations() || listed->isSavingConversations()) return false;
      // Every chat not in memory is found by its words.
      for (const ChatSummary* chat : listed->searchableConversations())
        if (!listed->chatInMemory(chat->id) && !listed->paletteWords(chat->id)) return false;
      return true;
    }, 20s));
  }

  static std::vector<Uuid> idsOf(const std::vector<const ChatSummary*>& chats) {
    std::vector<Uuid> out;
    for (const ChatSummary* chat : chats) out.push_back(chat->id);
    return out;
  }

  static std::vector<std::string> found(const ChatsState& chats, std::string_view query) {
    const PaletteIndex index(PaletteSearch::candidates(chats.paletteEntries(), {}, {}, PaletteSearch::Bodies::words));
    std::vector<std::string> out;
    // Id and rank are joined in the order of the results, so equal lists mean the same chats, in
    // the same order, with the same ranks.
    for (const PaletteResult& result : PaletteSearch::results(query, {}, index, 50, 20, 20))
      out.push_back(result.candidate->id + "/" + std::to_string(result.rank));
    return out;
  }

  // What `listed` shows equals what the whole chats give.
  void expectSame(const std::string& step) {
    SCOPED_TRACE(step);
    settle();
    std::vector<ConversationRow> wholeRows, listedRows;
    // The expected rows are worked out from the full chats here, not taken from the list `whole`
    // keeps, so an error in keeping summaries up to date cannot hide on both sides.
    for (const Conversation& chat : whole->conversations()) wholeRows.push_back(ConversationRow::of(ChatSummary::of(chat)));
    for (const ChatSummary& chat : listed->listedChats()) listedRows.push_back(ConversationRow::of(chat));
    EXPECT_EQ(listedRows, wholeRows);
    EXPECT_EQ(idsOf(listed->visibleConversations()), idsOf(whole->visibleConversations()));
    EXPECT_EQ(idsOf(listed->searchableConversations()), idsOf(whole->searchableConversations()));
    EXPECT_EQ(listed->visibleLockedHeaders(), whole->visibleLockedHeaders());
    // "harbour" is not among the random words, so no chat holds it until a test adds it in a late
    // answer.
    for (const std::string query : {"", "orch", "cider apple", "naive", "harbour", "straße x-ray", "the"})
      EXPECT_EQ(found(*listed, query), found(*whole, query)) << query;
    // For `listed` this counts the chats in memory: fewer than 20 out of about 300 means that
    // those left behind are dropped and do not pile up.
    EXPECT_LT(listed->conversations().size(), 20u) << "chats are let go";
  }
};

}  // namespace

TEST_F(SummaryListTest, ListsAndPaletteResultsMatchTheWholeChatsThroughEachChange) {
  expectSame("start");

  for (int i = 0; i < 6; ++i) open(ids[random() % ids.size()]);
  expectSame("opened a few");

  for (int i = 0; i < 10; ++i) {
    const Uuid id = ids[random() % ids.size()];
    const std::string title = "Renamed " + words(2);
    both([&](ChatsState& chats, FakeHost&) { chats.renameConversation(id, title); });
    // `listed` may have to read the chat before it can rename it, so each new title is awaited
    // before the next is given. The longest possible one is 8 + 9 + 1 + 9 = 27 characters, so the
    // cut at 80 leaves it whole.
    ASSERT_TRUE(waitUntil([&] { return listed->listedChat(id)->title == title.substr(0, 80); }));
  }
  expectSame("renamed");

  const Uuid rated = ids[1];
  open(rated);
  both([&](ChatsState& chats, FakeHost&) { chats.rateMessage(rated, 0, 1); });
  expectSame("rated");

  // The answer comes after its chat was left: the chat stays in memory until it is stored.
  const Uuid late = ids[2];
  open(late);
  // Marked as answering before it is left, because leaving is the moment when the chat would
  // otherwise be let go.
  both([&](ChatsState&, FakeHost& host) { host.answeringIDs.insert(late); });
  open(ids[3]);
  EXPECT_NE(listed->chatInMemory(late), nullptr);
  both([&](ChatsState& chats, FakeHost& host) {
    host.answeringIDs.clear();
    // This needs the chat still in memory, and so does the persist after it, which dereferences
    // chatInMemory.
    chats.changeChat(late, [](Conversation& chat) {
      chat.messages.push_back({Role::assistant, "the harbour answer", {}, {}});
      return true;
    });
    chats.persist(*chats.chatInMemory(late));
  });
  expectSame("answered late");
  // The answer has ended and the save is done, so nothing holds the chat any longer; its new
  // message is then read back from the file.
  EXPECT_EQ(listed->chatInMemory(late), nullptr);
  EXPECT_EQ(listedHost.transcripts->load(late).messages.back().content, "the harbour answer");

  // A chat whose lock is being made when it is left stays in memory for the lock to seal.
  const Uuid locking = ids[20];
  open(locking);
  // Set while the chat is still open, so that the lock work is already known when the next one is
  // opened.
  both([&](ChatsState&, FakeHost& host) { host.chatLocks.working.insert(locking); });
  open(ids[3]);
  EXPECT_NE(listed->chatInMemory(locking), nullptr);
  both([&](ChatsState&, FakeHost& host) { host.chatLocks.working.clear(); });

  for (int i = 0; i < 5; ++i) {
    // The positions are 10, 17, 24, 31 and 38, clear of those used later, 4 to 9 and 11. The first
    // is opened before it goes, so deleting an open chat is covered along with deleting others.
    const Uuid id = ids[10 + i * 7];
    if (i == 0) open(id);
    both([&](ChatsState& chats, FakeHost&) { QCoro::waitFor(chats.deleteConversation(id)); });
  }
  expectSame("deleted");

  const Uuid ghost = ids[4];
  open(ghost);
  // setIncognito takes no id and works on the open chat, which is why this one was opened just
  // before.
  both([&](ChatsState& chats, FakeHost&) { QCoro::waitFor(chats.setIncognito(true)); });
  open(ids[5]);
  expectSame("incognito");
  EXPECT_NE(listed->chatInMemory(ghost), nullptr) << "an incognito chat has no file to be read back from";

  // Locked while open (it stays in memory), hidden and revealed, hidden, and sealed (its header listed in
  // its place).
  const Uuid locked = ids[6], revealed = ids[7], hidden = ids[8], sealed = ids[9];
  // Both are opened before their records are set, so `listed` has them in memory when they become
  // locked and keeps them from then on.
  for (const Uuid& id : {locked, sealed}) {
    open(id);
    both([&](ChatsState& chats, FakeHost& host) {
      host.chatLocks.records[id] = {};
      chats.lockStateChanged();
    });
  }
  open(ids[5]);
  EXPECT_NE(listed->chatInMemory(locked), nullptr);
  both([&](ChatsState& chats, FakeHost& host) {
    host.chatLocks.hidden = {revealed, hidden};
    host.chatLocks.revealed = {revealed};
    host.chatLocks.headers[sealed] = LockedChatHeader{sealed, Date{std::chrono::seconds{1772357400}}, false};
    // For `listed` this changes the chats in memory. The sealed one is there because it was locked
    // while open, so erasing it takes it from both states, and its header stands in for it.
    chats.modifyConversations([&](Chats::ConversationList& list) {
      std::erase_if(list, [&](const Conversation& chat) { return chat.id == sealed; });
    });
    chats.lockStateChanged();
  });
  expectSame("locked, hidden and sealed");
  // This chat is both hidden and revealed, so opening and leaving it must change neither its place
  // in the sidebar nor its absence from search.
  open(revealed);
  open(ids[11]);
  expectSame("a revealed chat opened and left");
  EXPECT_TRUE(log.errors.empty());
}

// Words made at one start are kept: the next start finds every chat by them and reads none of the chats
// it does not open to make them.
TEST_F(SummaryListTest, AStartFindsChatsByTheWordsKeptBeforeAndReadsNoneToMakeThem) {
  // Waits until the words of all chats not in memory have been made, so the restart has a complete
  // set to find.
  settle();
  EXPECT_GT(wordsMade.load(), 0) << "made once, from chats whose store kept none";
  // Set back to zero so that the final count covers the second start alone.
  wordsMade = 0;
  startListed();
  // The new state has not been told of the selection yet; this does so, as SetUp did for the first
  // start.
  open(ids.front());
  expectSame("started again");
  EXPECT_EQ(wordsMade.load(), 0);
  EXPECT_TRUE(log.errors.empty());
}

}  // namespace chats_state_tests
