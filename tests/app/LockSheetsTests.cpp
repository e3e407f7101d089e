// The lock sheets and the locked chat's page, driven in the real main window: the lock form's rules, the
// recovery code shown once and its clipboard copy, Cancel during a lock, taking a lock off, revealing
// hidden chats, and opening or deleting a sealed chat from its page.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <QMimeData>

#include <chrono>
#include <string>

#include "DesktopKeys.hpp"
#include "MainWindowFixture.hpp"
#include "Records/TranscriptStore.hpp"

namespace lock_sheets_tests {

using namespace sundrelane;
using namespace orvik;
using namespace orvik::test;
using namespace std::chrono_literals;

const QString kPassword = QStringLiteral("correct horse");
// TextInput's echo modes as QML reports them.
constexpr int kNormalEcho = 0;
constexpr int kPasswordEcho = 2;

class LockSheetsTest : public MainWindowTest {
 protected:
  std::shared_ptr<TranscriptStore> store;

  // One round per derivation keeps locking quick.
  LockSheetsTest() { lockCost = {1, 1}; }

  void SetUp() override {
    MainWindowTest::SetUp();
    store = std::make_shared<TranscriptStore>(dir / "Transcripts", SecretBox(SecretBox::generateKey()));
    model->setStore(store);
  }

  // Adds an open chat with one message to the list (at its end) and selects it.
  Conversation openChat(const std::string& words) {
    Conversation chat = Conversation::started(false, false);
    chat.title = words;
    chat.messages = {ChatMessage{Role::user, words, {}, {}}};
    model->chats().modifyConversations([&](auto& list) { list.push_back(chat); });
    model->chats().persist(chat);
    model->setSelectedID(chat.id);
    return chat;
  }
  bool isOpen(const Uuid& id) const { return model->chats().chatInMemory(id) != nullptr; }
  bool isSealed(const Uuid& id) const { return !isOpen(id) && model->locks().lockedHeaders().contains(id); }
  // Locks `id` through the model (not the sheet) and forgets its code.
  void lockDirectly(const Uuid& id, bool hide = false) {
    ASSERT_TRUE(QCoro::waitFor(locks().lockChat(id, kPassword.toStdString(), hide)));
    locks().clearRecoveryCode();
  }
  void seal(const Uuid& id) {
    locks().lockNow(id);
    ASSERT_TRUE(waitFor([&] { return isSealed(id); }));
  }

  bool opened(const char* name) const {
    QObject* popup = find(name);
    return popup && popup->property("opened").toBool();
  }
  bool visible(const char* name) const {
    QQuickItem* found = item(name);
    return found && found->isVisible();
  }
  bool enabled(const char* name) const { return find(name)->property("enabled").toBool(); }
  QString text(const char* name) const { return find(name)->property("text").toString(); }
  void type(const char* field, const QString& typed) {
    find(field)->setProperty("text", typed);
    settle();
  }
  void click(const char* name) {
    settle();
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(name));
    settle();
  }
  // Gives `field` the focus and presses Return in it.
  void returnIn(const char* field) {
    QMetaObject::invokeMethod(find(field), "forceActiveFocus");
    key(Qt::Key_Return);
    settle();
  }
  void openLockSheet(const Uuid& id) {
    model->setLockSheet(LockSheetKind::lock(id));
    ASSERT_TRUE(waitFor([&] { return opened("lockChatSheet"); }));
  }
};

// "Lock chat" waits for two equal passwords of 8 characters or more; characters are what a person sees,
// and a letter with a combining accent equals the precomposed one.
TEST_F(LockSheetsTest, TheLockButtonFollowsTheFormsRules) {
  const auto times = [](const QString& piece, int n) { return piece.repeated(n); };
  struct Case {
    const char* what;
    QString password, again;
    bool lockable, mismatch, tooShort;
  };
  const Case cases[] = {
      {"empty", "", "", false, false, false},
      {"seven characters", "abcdefg", "abcdefg", false, false, true},
      {"eight characters", "abcdefgh", "abcdefgh", true, false, false},
      {"second field still empty", "abcdefgh", "", false, false, false},
      {"mismatched", "abcdefgh", "abcdefgX", false, true, false},
      {"decomposed accents against precomposed", QString::fromUtf8("cre\u0300me bru\u0302le\u0301e"),
       QString::fromUtf8("crème brûlée"), true, false, false},
      {"seven accented letters of two code points", times(QString::fromUtf8("e\u0301"), 7),
       times(QString::fromUtf8("e\u0301"), 7), false, false, true},
      {"eight accented letters of two code points", times(QString::fromUtf8("e\u0301"), 8),
       times(QString::fromUtf8("é"), 8), true, false, false},
      {"eight emoji", times(QString::fromUtf8("😀"), 8), times(QString::fromUtf8("😀"), 8), true, false, false},
      {"seven emoji with a skin tone", times(QString::fromUtf8("👍🏽"), 7), times(QString::fromUtf8("👍🏽"), 7), false,
       false, true},
  };
  const Conversation chat = openChat("plans");
  openLockSheet(chat.id);
  for (const Case& c : cases) {
    type("lockPassword", c.password);
    type("lockAgain", c.again);
    EXPECT_EQ(enabled("lockConfirm"), c.lockable) << c.what;
    EXPECT_EQ(visible("lockMismatch"), c.mismatch) << c.what;
    EXPECT_EQ(visible("lockProblem"), c.tooShort) << c.what;
    // Return does what the button would.
    returnIn("lockAgain");
    EXPECT_EQ(locks().lockBusy() || model->locks().lockRecords().contains(chat.id), c.lockable) << c.what;
    if (c.lockable) {
      ASSERT_TRUE(waitFor([&] { return !locks().lockBusy(); })) << c.what;
      // Locked: the code shows; it is put away and the lock taken off for the next case.
      ASSERT_TRUE(waitFor([&] { return visible("recoveryCode"); })) << c.what;
      ASSERT_TRUE(QCoro::waitFor(locks().removeChatLock(chat.id, c.password.toStdString()))) << c.what;
      locks().clearRecoveryCode();
      settle();
    }
  }
  EXPECT_EQ(find("lockPassword")->property("echoMode").toInt(), kPasswordEcho);
}

// The code shows once, in place of the form, with no way out but Done, which waits for the box.
TEST_F(LockSheetsTest, TheRecoveryCodeShowsOnceAndDoneWaitsForTheBox) {
  const Conversation chat = openChat("plans");
  openLockSheet(chat.id);
  type("lockPassword", kPassword);
  type("lockAgain", kPassword);
  click("lockConfirm");
  ASSERT_TRUE(waitFor([&] { return visible("recoveryCode"); }));
  const auto code = locks().recoveryCodeFor(chat.id);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(text("recoveryCode").toStdString(), *code);
  EXPECT_FALSE(visible("lockPassword"));

  EXPECT_FALSE(enabled("lockDone"));
  for (const Qt::Key pressed : {Qt::Key_Return, Qt::Key_Escape}) {
    key(pressed);
    settle();
    EXPECT_TRUE(opened("lockChatSheet")) << pressed;
    EXPECT_TRUE(locks().recoveryCodeFor(chat.id).has_value()) << pressed;
  }
  click("recoverySaved");
  EXPECT_TRUE(enabled("lockDone"));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !opened("lockChatSheet"); }));
  EXPECT_EQ(model->lockSheet(), std::nullopt);
  EXPECT_EQ(locks().recoveryCodeFor(chat.id), std::nullopt);
  // Without hiding the chat stays open and selected.
  EXPECT_EQ(model->selectedID(), chat.id);
  EXPECT_TRUE(isOpen(chat.id));

  // The next opening is the form again, empty.
  openLockSheet(chat.id);
  EXPECT_TRUE(visible("lockPassword"));
  EXPECT_EQ(text("lockPassword"), QString());
  EXPECT_FALSE(find("lockHide")->property("checked").toBool());
}

// On a desktop whose boxes take Return as a press, Return on the ticked "hide" box still locks, and the
// chat is hidden as ticked; Return on the ticked "saved" box closes.
TEST_F(LockSheetsTest, ReturnOnABoxConfirmsTheSheetWhereBoxesTakeReturn) {
  const ReturnPressesButtons desktop;
  const Conversation other = openChat("other");
  const Conversation chat = openChat("plans");
  openLockSheet(chat.id);
  type("lockPassword", kPassword);
  type("lockAgain", kPassword);
  QMetaObject::invokeMethod(find("lockHide"), "forceActiveFocus", Q_ARG(Qt::FocusReason, Qt::TabFocusReason));
  key(Qt::Key_Space);
  ASSERT_TRUE(find("lockHide")->property("checked").toBool());
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return visible("recoverySaved"); }));
  EXPECT_TRUE(find("lockHide")->property("checked").toBool());

  key(Qt::Key_Space);  // the code's box has the focus
  ASSERT_TRUE(find("recoverySaved")->property("checked").toBool());
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !opened("lockChatSheet"); }));
  EXPECT_TRUE(waitFor([&] { return isSealed(chat.id); }));
  EXPECT_TRUE(model->locks().hiddenIDs().contains(chat.id));
  EXPECT_EQ(model->selectedID(), other.id);
}

// The copy is marked secret for clipboard managers and taken off the clipboard a minute later, unless
// something else was copied meanwhile.
TEST_F(LockSheetsTest, TheCopiedCodeLeavesTheClipboardAfterAMinute) {
  const Conversation chat = openChat("plans");
  ASSERT_TRUE(QCoro::waitFor(locks().lockChat(chat.id, kPassword.toStdString(), false)));
  openLockSheet(chat.id);
  const QString code = QString::fromStdString(*locks().recoveryCodeFor(chat.id));
  QClipboard* clipboard = QGuiApplication::clipboard();

  click("copyRecoveryCode");
  EXPECT_EQ(clipboard->text(), code);
  ASSERT_NE(clipboard->mimeData(), nullptr);
  EXPECT_EQ(clipboard->mimeData()->data("x-kde-passwordManagerHint"), QByteArray("secret"));
  clock->advance(59s);
  EXPECT_EQ(clipboard->text(), code);
  clock->advance(1s);
  EXPECT_EQ(clipboard->text(), QString());

  click("copyRecoveryCode");
  clipboard->setText(QStringLiteral("copied since"));
  clock->advance(60s);
  EXPECT_EQ(clipboard->text(), QStringLiteral("copied since"));
}

// Done with hiding seals the chat at once and moves on to the first other listed chat.
TEST_F(LockSheetsTest, DoneWithHidingSealsTheChatAndSelectsTheNextOne) {
  const Conversation other = openChat("other");
  const Conversation chat = openChat("plans");
  openLockSheet(chat.id);
  type("lockPassword", kPassword);
  type("lockAgain", kPassword);
  click("lockHide");
  EXPECT_TRUE(text("lockHidingNote").startsWith("A hidden chat does not appear anywhere."));
  click("lockConfirm");
  ASSERT_TRUE(waitFor([&] { return visible("recoverySaved"); }));
  click("recoverySaved");
  click("lockDone");
  ASSERT_TRUE(waitFor([&] { return !opened("lockChatSheet"); }));
  EXPECT_EQ(model->selectedID(), other.id);
  EXPECT_TRUE(waitFor([&] { return isSealed(chat.id); }));
  EXPECT_TRUE(model->locks().hiddenIDs().contains(chat.id));
}

// A code belongs to its own chat's sheet: another chat's sheet opens on its form.
TEST_F(LockSheetsTest, ACodeShowsOnlyInItsOwnChatsSheet) {
  const Conversation other = openChat("other");
  const Conversation chat = openChat("plans");
  ASSERT_TRUE(QCoro::waitFor(locks().lockChat(chat.id, kPassword.toStdString(), false)));
  openLockSheet(other.id);
  EXPECT_TRUE(visible("lockPassword"));
  EXPECT_FALSE(visible("recoveryCode"));
  model->setLockSheet(std::nullopt);
  ASSERT_TRUE(waitFor([&] { return !opened("lockChatSheet"); }));
  openLockSheet(chat.id);
  EXPECT_TRUE(visible("recoveryCode"));
}

class SlowLockSheetsTest : public LockSheetsTest {
 protected:
  // Derivations long enough for a click to land while they run.
  SlowLockSheetsTest() { lockCost = {400'000, 400'000}; }
};

// Cancel while the keys are derived closes the sheet and the lock never happens.
TEST_F(SlowLockSheetsTest, CancelDuringTheDerivationCancelsTheLock) {
  const Conversation chat = openChat("plans");
  openLockSheet(chat.id);
  type("lockPassword", kPassword);
  type("lockAgain", kPassword);
  click("lockConfirm");
  ASSERT_TRUE(locks().lockBusy());
  EXPECT_TRUE(visible("lockChatSheetBusy"));
  EXPECT_FALSE(enabled("lockConfirm"));
  EXPECT_TRUE(enabled("lockChatSheetCancel"));
  click("lockChatSheetCancel");
  EXPECT_TRUE(waitFor([&] { return !opened("lockChatSheet"); }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !locks().lockBusy(); }, 20000));
  settle();
  EXPECT_FALSE(model->locks().lockRecords().contains(chat.id));
  EXPECT_EQ(locks().recoveryCodeFor(chat.id), std::nullopt);
  openLockSheet(chat.id);
  EXPECT_TRUE(visible("lockPassword"));
}

// The lock comes off with the chat's password only; a wrong one leaves the sheet up with its sentence.
TEST_F(LockSheetsTest, TheRemoveLockSheetTakesTheLockOffWithThePassword) {
  const Conversation chat = openChat("plans");
  lockDirectly(chat.id);
  model->setLockSheet(LockSheetKind::removeLock(chat.id));
  ASSERT_TRUE(waitFor([&] { return opened("removeLockSheet"); }));
  EXPECT_FALSE(enabled("removeLockConfirm"));
  type("removeLockPassword", QStringLiteral("wrong password"));
  EXPECT_TRUE(enabled("removeLockConfirm"));
  returnIn("removeLockPassword");
  ASSERT_TRUE(waitFor([&] { return visible("removeLockSheetError") && !locks().lockBusy(); }));
  EXPECT_EQ(text("removeLockSheetError"), QStringLiteral("That password didn't open the chat."));
  EXPECT_TRUE(opened("removeLockSheet"));
  EXPECT_EQ(text("removeLockPassword"), QStringLiteral("wrong password"));

  type("removeLockPassword", kPassword);
  click("removeLockConfirm");
  ASSERT_TRUE(waitFor([&] { return !opened("removeLockSheet"); }));
  EXPECT_FALSE(model->locks().lockRecords().contains(chat.id));
  EXPECT_EQ(model->notices().info(), std::optional<std::string>("The lock is off. This chat is saved like any other chat."));
}

// Shift+Ctrl+H asks for a password; the right one brings the hidden chat back and closes the sheet.
TEST_F(LockSheetsTest, TheRevealSheetBringsHiddenChatsBack) {
  const Conversation chat = openChat("plans");
  lockDirectly(chat.id, true);
  const Conversation other = openChat("other");
  ASSERT_TRUE(waitFor([&] { return isSealed(chat.id); }));

  key(Qt::Key_H, Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return opened("revealHiddenSheet"); }));
  EXPECT_FALSE(enabled("revealConfirm"));
  type("revealPassword", QStringLiteral("wrong password"));
  returnIn("revealPassword");
  ASSERT_TRUE(waitFor([&] { return visible("revealHiddenSheetError") && !locks().lockBusy(); }));
  EXPECT_EQ(text("revealHiddenSheetError"), QString::fromUtf8("That password doesn’t open any hidden chat."));
  EXPECT_TRUE(opened("revealHiddenSheet"));

  type("revealPassword", kPassword);
  returnIn("revealPassword");
  ASSERT_TRUE(waitFor([&] { return !opened("revealHiddenSheet"); }));
  EXPECT_TRUE(isOpen(chat.id));
  EXPECT_TRUE(model->locks().hiddenRevealed().contains(chat.id));
  EXPECT_EQ(model->selectedID(), other.id);
}

// A sealed chat's page: Return in the field opens with what is typed (an empty field starts nothing), a
// wrong password keeps the field, and "I forgot my password" switches to the recovery code.
TEST_F(LockSheetsTest, TheLockedPageOpensTheChatByPasswordOrRecoveryCode) {
  const Conversation chat = openChat("plans");
  ASSERT_TRUE(QCoro::waitFor(locks().lockChat(chat.id, kPassword.toStdString(), false)));
  const std::string code = *locks().recoveryCodeFor(chat.id);
  locks().clearRecoveryCode();
  seal(chat.id);
  model->setSelectedID(chat.id);
  ASSERT_TRUE(waitFor([&] { return visible("lockedChatPage"); }));
  EXPECT_FALSE(enabled("lockedOpen"));
  EXPECT_EQ(find("lockedSecret")->property("echoMode").toInt(), kPasswordEcho);

  returnIn("lockedSecret");
  EXPECT_FALSE(locks().lockBusy());
  EXPECT_FALSE(visible("lockedError"));

  type("lockedSecret", QStringLiteral("wrong password"));
  EXPECT_TRUE(enabled("lockedOpen"));
  returnIn("lockedSecret");
  ASSERT_TRUE(waitFor([&] { return visible("lockedError") && !locks().lockBusy(); }));
  EXPECT_EQ(text("lockedError"), QStringLiteral("That password didn't open the chat."));
  EXPECT_EQ(text("lockedSecret"), QStringLiteral("wrong password"));

  click("lockedSwitch");
  EXPECT_EQ(text("lockedSecret"), QString());
  EXPECT_FALSE(visible("lockedError"));
  EXPECT_EQ(text("lockedHint"), QStringLiteral("Type the recovery code you saved when you locked it."));
  EXPECT_EQ(find("lockedSecret")->property("echoMode").toInt(), kNormalEcho);
  type("lockedSecret", QString::fromStdString(code));
  returnIn("lockedSecret");
  ASSERT_TRUE(waitFor([&] { return isOpen(chat.id); }));
  EXPECT_EQ(model->selectedID(), chat.id);
  EXPECT_EQ(view->page(), "chats");
}

// Choosing another sealed chat empties the field and the error line and keeps the mode.
TEST_F(LockSheetsTest, AnotherSealedChatEmptiesTheLockedPage) {
  const Conversation first = openChat("first");
  const Conversation second = openChat("second");
  for (const Uuid& id : {first.id, second.id}) {
    lockDirectly(id);
    seal(id);
  }
  model->setSelectedID(first.id);
  ASSERT_TRUE(waitFor([&] { return visible("lockedChatPage"); }));
  click("lockedSwitch");
  type("lockedSecret", QStringLiteral("not the code"));
  returnIn("lockedSecret");
  ASSERT_TRUE(waitFor([&] { return visible("lockedError") && !locks().lockBusy(); }));
  type("lockedSecret", QStringLiteral("typed after"));
  model->setSelectedID(second.id);
  settle();
  EXPECT_EQ(text("lockedSecret"), QString());
  EXPECT_FALSE(visible("lockedError"));
  EXPECT_EQ(text("lockedSwitch"), QStringLiteral("Use my password instead"));
}

// Deleting from the page asks first; Return there does not delete, only the destructive button does.
TEST_F(LockSheetsTest, TheLockedPageDeletesOnlyAfterTheConfirmation) {
  const Conversation chat = openChat("plans");
  lockDirectly(chat.id);
  seal(chat.id);
  model->setSelectedID(chat.id);
  ASSERT_TRUE(waitFor([&] { return visible("lockedChatPage"); }));
  click("lockedDelete");
  ASSERT_TRUE(waitFor([&] { return opened("chatDeletion"); }));
  EXPECT_EQ(find("chatDeletion")->property("title").toString(), QStringLiteral("Delete this locked chat?"));
  key(Qt::Key_Return);
  settle();
  EXPECT_TRUE(model->locks().lockedHeaders().contains(chat.id));
  if (!opened("chatDeletion")) {
    click("lockedDelete");
    ASSERT_TRUE(waitFor([&] { return opened("chatDeletion"); }));
  }
  click("chatDeletionConfirm");
  EXPECT_TRUE(waitFor([&] { return !model->locks().lockedHeaders().contains(chat.id); }));
}

}  // namespace lock_sheets_tests
