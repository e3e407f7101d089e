// The chat locks on their own: LocksState with a host of the test's making (a store in a temporary folder,
// a list of open chats, a selection and a lock sheet), no app model and no window.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <stdexcept>

#include "FakeTimers.hpp"
#include "NoticeLog.hpp"
#include "Privacy/LocksState.hpp"
#include "Records/LockTexts.hpp"
#include "Records/SecretBox.hpp"
#include "support/TempDir.hpp"

namespace locks_state_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;

namespace {

// Runs LocksState against a real TranscriptStore. A test calls the locks, the locks call back into
// TestHost, and its saveAndWait asks them in turn, through writingOf, whether the chat is to be
// sealed, unsealed or written plainly. Host and locks therefore point at each other, and the
// fixture closes that circle before a test starts. Results are read in three places: the host's
// open chats, the headers the locks hold and the store's listing. Tasks are awaited with
// QCoro::waitFor; sealing begun by a plain call is awaited with QTest::qWaitFor, which keeps the
// event loop running.
constexpr const char* kPassword = "correct horse";

// The rest of the app as the locks see it: writes go straight to the store, as the state says they go.
class TestHost final : public LocksHost {
 public:
  std::shared_ptr<TranscriptStore> transcripts;
  std::vector<Conversation> chats;
  std::optional<Uuid> selected;
  std::optional<LockSheetKind> sheet;
  // Set by the fixture once the locks exist. saveAndWait uses it without a null check, so it has
  // to be set before the first write.
  const ChatLocks* locks = nullptr;
  bool failWrites = false;
  bool answering = false;
  int chatsShown = 0;
  int newChats = 0;

  std::shared_ptr<TranscriptStore> store() const override { return transcripts; }
  // The pointer leads into `chats`, so it can dangle once a chat is added or dropped; look the
  // chat up again after such a change.
  const Conversation* openChat(const Uuid& id) const override {
    const auto found = std::find_if(chats.begin(), chats.end(), [&](const Conversation& c) { return c.id == id; });
    return found == chats.end() ? nullptr : &*found;
  }
  // A chat on disk but not among `chats` is read into them, as the open chats read one.
  QCoro::Task<> readChat(Uuid id) override {
    if (!openChat(id)) chats.push_back(transcripts->load(id));
    co_return;
  }
  void addOpened(Conversation chat) override {
    // An opened chat goes to the front, so a chat just unlocked is chats.front() and the other one
    // stays at back(). The rounds with password and code rely on both.
    if (!openChat(chat.id)) chats.insert(chats.begin(), std::move(chat));
  }
  void dropOpened(const Uuid& id) override {
    std::erase_if(chats, [&](const Conversation& c) { return c.id == id; });
  }
  QCoro::Task<JobResult<void>> saveAndWait(Conversation chat) override {
    // Returns before the store is touched, so the disk keeps what it had. The failure travels as a
    // result, not as a thrown exception.
    if (failWrites) co_return JobResult<void>(JobError(std::make_exception_ptr(std::runtime_error("disk full"))));
    // Asked anew for each write. Unsealing is looked at first, then sealing; with neither, the
    // chat is written plainly.
    const ChatLocks::Writing writing = locks->writingOf(chat.id);
    if (writing.unseal) transcripts->removeLock(chat);
    else if (writing.seal) transcripts->saveLocked(chat, writing.seal->record, writing.seal->key, writing.seal->hidden);
    else transcripts->save(chat);
    co_return JobResult<void>(std::monostate{});
  }
  bool saveWaiting(const Uuid&) const override { return false; }
  bool isAnswering(const Uuid&) const override { return answering; }
  bool replyStreaming(const Uuid&) const override { return false; }
  bool libraryRetrieving() const override { return false; }
  bool sendUnderWay(const Uuid&) const override { return false; }
  void stopSend() override {}
  std::optional<Uuid> selectedID() const override { return selected; }
  void select(std::optional<Uuid> id) override { selected = id; }
  std::optional<Uuid> selectionAfterLocking(const Uuid& id) const override {
    // With chats {A, B}, locking A gives B; with A alone there is nothing to select.
    for (const Conversation& chat : chats)
      if (chat.id != id) return chat.id;
    return std::nullopt;
  }
  void showChats() override { ++chatsShown; }
  void newChat() override { ++newChats; }
  void requestDelete(const Uuid&) override {}
  std::optional<LockSheetKind> lockSheet() const override { return sheet; }
  void setLockSheet(std::optional<LockSheetKind> kind) override { sheet = std::move(kind); }
};

class LocksStateTest : public ::testing::Test {
 protected:
  TempDir dir;
  TestHost host;
  NoticeLog log;
  // Declared after dir and host, so it is destroyed before the host it calls into.
  std::unique_ptr<LocksState> locks;
  Conversation chat = Conversation::started(false, false);

  LocksStateTest() {
    host.transcripts = std::make_shared<TranscriptStore>(dir / "Transcripts", SecretBox(SecretBox::generateKey()));
    AppContext context = log.context();
    // Has to happen before the context is moved into the locks. No handle to the clock is kept, so
    // no test here can advance it.
    context.timers = std::make_shared<FakeTimers>(std::make_shared<FakeTimers::Clock>());
    locks = std::make_unique<LocksState>(std::move(context), host, LockCost{1, 1});
    host.locks = locks.get();
    chat.title = "Salary negotiation notes";
    chat.messages = {{Role::user, "How do I ask for a raise?", {}, {}}};
    // The host gets copies. The fixture's own `chat` stays as it is and serves as the expected
    // content after a lock and an unlock.
    host.chats = {chat, Conversation::started(false, false)};
    host.selected = chat.id;
  }

  // True only if the store lists the id as a LockedChatHeader; a chat saved plainly, or not on
  // disk at all, gives false.
  bool sealedOnDisk(const Uuid& id) const {
    const auto listed = host.transcripts->listAll();
    return std::any_of(listed.begin(), listed.end(), [&](const StoredChat& stored) {
      const auto* header = std::get_if<LockedChatHeader>(&stored.value);
      return header && header->id == id;
    });
  }
};

TEST_F(LocksStateTest, ALockedChatIsSealedWhenLeftAndOpensAgainWithItsPasswordOrCode) {
  QSignalSpy locked(locks.get(), &LocksState::chatLocked);
  ASSERT_TRUE(QCoro::waitFor(locks->lockChat(chat.id, kPassword, false)));
  EXPECT_EQ(locked.count(), 1);
  EXPECT_TRUE(sealedOnDisk(chat.id)) << "the write the host was asked for is sealed";
  const std::optional<std::string> code = locks->recoveryCodeFor(chat.id);
  ASSERT_TRUE(code.has_value());
  EXPECT_FALSE(locks->lockBusy());

  struct Case {
    const char* what;
    std::string secret;
    bool isRecoveryCode;
  };
  for (const Case& c : {Case{"the password", kPassword, false}, Case{"the recovery code", *code, true}}) {
    // The selection moves to the other chat first, so this one has been left. lockWhenLeft doesn't
    // wait for the sealing, hence the wait for the header.
    host.selected = host.chats.back().id;
    locks->lockWhenLeft(chat.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return locks->lockedHeaders().contains(chat.id); })) << c.what;
    // A wrong secret may change nothing but the error text: the header stays, no open copy appears
    // and no key is held.
    ASSERT_TRUE(QCoro::waitFor(locks->unlockChat(chat.id, "wrong guess", false)) == false) << c.what;
    ASSERT_TRUE(locks->lockedHeaders().contains(chat.id)) << c.what;
    EXPECT_EQ(host.openChat(chat.id), nullptr) << c.what;
    EXPECT_FALSE(locks->holdsChatKey(chat.id)) << c.what;
    EXPECT_EQ(locks->lockError(), "That password didn't open the chat.") << c.what;

    host.selected = chat.id;
    EXPECT_EQ(locks->shownSealedChat(), chat.id) << c.what;
    ASSERT_TRUE(QCoro::waitFor(locks->unlockChat(chat.id, c.secret, c.isRecoveryCode))) << c.what;
    ASSERT_NE(host.openChat(chat.id), nullptr) << c.what;
    EXPECT_EQ(host.chats.front().messages, chat.messages) << c.what;
    EXPECT_EQ(host.selected, chat.id) << c.what;
    EXPECT_TRUE(locks->holdsChatKey(chat.id)) << c.what;
    EXPECT_FALSE(locks->lockedHeaders().contains(chat.id)) << c.what;
    EXPECT_EQ(locks->shownSealedChat(), std::nullopt) << c.what;
    EXPECT_EQ(locks->lockError(), std::nullopt) << c.what;
  }
  // Two rounds, each with one wrong guess and one right secret, give 2; counting every attempt
  // would give 4.
  EXPECT_EQ(host.chatsShown, 2);
}

TEST_F(LocksStateTest, TheSentencesForTheAppsLinesGoToItsNotices) {
  // References, so they also show what is logged later in the test.
  const std::vector<std::string>& notices = log.infos;
  const std::vector<std::string>& errors = log.errors;
  ASSERT_TRUE(QCoro::waitFor(locks->lockChat(chat.id, kPassword, false)));

  host.failWrites = true;
  locks->lockNow(chat.id);
  ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() == 1; }));
  // Joined from three parts. The middle one is general wording: the exception's own "disk full" is
  // not shown to the user.
  EXPECT_EQ(errors.at(0),
            std::string(LockTexts::notLockedSafely) + "Something unexpected went wrong. Please try again." +
                std::string(LockTexts::staysOpen));
  EXPECT_TRUE(locks->holdsChatKey(chat.id)) << "a failed write leaves the chat open";

  host.failWrites = false;
  // With writes working again the host takes the unseal branch, so the store lists a plain chat
  // afterwards and the lock record is gone.
  ASSERT_TRUE(QCoro::waitFor(locks->removeChatLock(chat.id, kPassword)));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices.at(0), std::string(LockTexts::lockIsOff));
  EXPECT_FALSE(sealedOnDisk(chat.id));
  EXPECT_FALSE(locks->lockRecords().contains(chat.id));
}

TEST_F(LocksStateTest, FinishingALockWithHidingSealsTheChatAndMovesOn) {
  ASSERT_TRUE(QCoro::waitFor(locks->lockChat(chat.id, kPassword, true)));
  // Put up by hand, since nothing has opened the sheet here; finishLocking has to take it down.
  host.sheet = LockSheetKind::lock(chat.id);
  locks->finishLocking(chat.id, true);
  EXPECT_EQ(host.sheet, std::nullopt);
  EXPECT_EQ(locks->recoveryCodeFor(chat.id), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return locks->lockedHeaders().contains(chat.id); }));
  EXPECT_TRUE(locks->lockedHeaders().at(chat.id).hidden);
  // The locked chat has been dropped from the list, so front() is the other one. As there is a
  // chat to move to, no new chat is started.
  EXPECT_EQ(host.selected, host.chats.front().id);
  EXPECT_NE(host.selected, chat.id);
  EXPECT_EQ(host.newChats, 0);
}

TEST_F(LocksStateTest, AChatNotInMemoryIsReadFirstAndLocked) {
  host.transcripts->save(chat);
  // Replacing the list leaves the chat on disk alone, so its messages can only come back through
  // readChat.
  host.chats = {Conversation::started(false, false)};
  ASSERT_TRUE(QCoro::waitFor(locks->lockChat(chat.id, kPassword, false)));
  EXPECT_TRUE(sealedOnDisk(chat.id));
  ASSERT_NE(host.openChat(chat.id), nullptr);
  EXPECT_EQ(host.openChat(chat.id)->messages, chat.messages);
}

}  // namespace

}  // namespace locks_state_tests
