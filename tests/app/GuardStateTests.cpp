// The outbound guard's state on its own, with no App and no window: the hide list saved however fast it
// changes, an unreadable stored list kept, the try-it preview, the send history read from the ledger, and
// a review's answer counted in it.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <fstream>

#include "Base/GuardState.hpp"
#include "NoticeLog.hpp"
#include "Guard/HideListStore.hpp"
#include "Guard/SendLedger.hpp"
#include "Platform/Dates.hpp"
#include "Records/SecretBox.hpp"
#include "support/TempDir.hpp"

namespace guard_state_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

// Runs the event loop while it waits, so work that reports back to this thread can arrive. It
// returns as soon as the condition holds, and false after five seconds.
bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

// Reads in binary so the bytes compare exactly as they lie on disk. A file that cannot be opened
// gives an empty string, not an error.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The guard starts with neither store nor ledger; each test installs what it needs. It is declared
// last so that it is destroyed first, before the notices whose context it was given. The one key
// is shared, so a second store or ledger over the same folder can read what the first wrote.
class GuardStateTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  Crypto::SecureBytes key = SecretBox::generateKey();
  test::NoticeLog notices;
  GuardState guard{notices.context(), nullptr};

  // What the guard would let a cloud model receive of `text`, waited for; a failure fails the test.
  ReviewOutcome::Preview previewOf(std::string text) {
    // The lambda captures nothing: a coroutine's parameters are kept in its own frame, while
    // captures would live in the lambda object. The guard goes by reference, which holds because
    // waitFor blocks until the task ends.
    return QCoro::waitFor([](GuardState& g, std::string t) -> QCoro::Task<ReviewOutcome::Preview> {
      auto masked = co_await g.previewHiding(std::move(t));
      // This has to be EXPECT: a failed ASSERT leaves by a plain return, which a coroutine does
      // not allow. The empty preview below lets the caller go on after a failure.
      EXPECT_TRUE(masked.ok()) << (masked.ok() ? "" : masked.error().sentence());
      co_return masked.ok() ? std::move(masked).value() : ReviewOutcome::Preview{};
    }(guard, std::move(text)));
  }
};

}  // namespace

TEST_F(GuardStateTest, TheNewestHideListIsTheOneStoredHoweverFastItChanges) {
  guard.setHideStore(std::make_shared<HideListStore>(dir.path(), SecretBox(key)));
  HideList list;
  // Thirty saves follow each other without a return to the event loop. The list in memory must
  // already be the new one after each call, whatever has reached the disk by then.
  for (int i = 0; i < 30; ++i) {
    list.terms.push_back("term" + std::to_string(i));
    guard.saveHideList(list);
    EXPECT_EQ(guard.hideList(), list);
  }
  ASSERT_TRUE(waitFor([&] {
    // A fresh store reads the folder, so this sees the disk and not the guard's memory. Only the
    // last list has 30 terms, term0 to term29; any earlier one is shorter.
    try {
      return HideListStore(dir.path(), SecretBox(key)).load().terms.size() == 30;
    } catch (const std::exception&) {
      // A file that is not there yet or cannot be read counts as not saved yet, and the wait goes
      // on.
      return false;
    }
  }));
  // Leaves time for an older save that finishes late; if one replaced the newest list, the
  // comparison below would find fewer terms.
  QTest::qWait(100);
  EXPECT_EQ(HideListStore(dir.path(), SecretBox(key)).load().terms, list.terms);
  EXPECT_TRUE(notices.errors.empty());
}

TEST_F(GuardStateTest, AnUnreadableHideListIsKeptAndCloudSendsStayPaused) {
  const auto file = dir / std::string(HideListStore::fileName);
  std::ofstream(file, std::ios::binary) << "not a sealed file";
  guard.setHideStore(std::make_shared<HideListStore>(dir.path(), SecretBox(key)));
  guard.setHideListFailed(true);
  guard.saveHideList(HideList{.terms = {"Acme"}});
  // Checked before the event loop runs again: saving lowers the flag at once, and the failed write
  // raises it again later, together with the error.
  EXPECT_FALSE(guard.hideListFailed());
  ASSERT_TRUE(waitFor([&] { return !notices.errors.empty(); }));
  EXPECT_TRUE(notices.errors.front().starts_with("Couldn’t save your hide list: ")) << notices.errors.front();
  EXPECT_TRUE(guard.hideListFailed());
  // The refused save must leave the old bytes in place, since they may be the only copy of the
  // stored list.
  EXPECT_EQ(fileBytes(file), "not a sealed file");
}

TEST_F(GuardStateTest, WithoutAStoreTheListChangesAndNothingIsWrittenOrReported) {
  QSignalSpy changed(&guard, &GuardState::hideListChanged);
  guard.setHideListFailed(true);
  guard.saveHideList(HideList{.terms = {"Acme"}});
  EXPECT_EQ(guard.hideList().terms, std::vector<std::string>{"Acme"});
  EXPECT_FALSE(guard.hideListFailed());
  // The spy was listening before the flag was set, so one signal covers both calls above, although
  // the save changed the terms and the flag.
  EXPECT_EQ(changed.count(), 1);
  guard.saveHideList(HideList{.terms = {"Acme"}});  // the same list again changes nothing
  EXPECT_EQ(changed.count(), 1);
  // Gives a stray write or a late error the chance to show up before both are ruled out.
  QTest::qWait(50);
  EXPECT_TRUE(notices.errors.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(GuardStateTest, PreviewMasksAsACloudSendWithTagsInPlainStringOrder) {
  // With name finding off, the swaps can come only from the ten terms and the address pattern,
  // which makes the eleven expected below.
  HideList list{.terms = {}, .neverHide = {}, .findNames = false};
  std::string sample;
  for (int i = 1; i <= 10; ++i) {
    list.terms.push_back("w" + std::to_string(i));
    sample += "w" + std::to_string(i) + " ";
  }
  guard.setHideList(list);
  const auto preview = previewOf(sample + "mail ann@example.org");
  ASSERT_EQ(preview.swaps.size(), 11u);
  // The order is that of the tags, not of the text: E sorts before T, so the address comes first
  // though it stands last in the sample.
  EXPECT_EQ(preview.swaps[0], (ReviewOutcome::Preview::Swap{"[EMAIL_1]", "ann@example.org"}));
  // Plain string order: "[TERM_10]" sorts before "[TERM_1]" and "[TERM_2]".
  EXPECT_EQ(preview.swaps[1].tag, "[TERM_10]");
  // After the shared "[TERM_1" the next characters decide, and '0' is less than ']', which puts
  // tag 10 ahead of tag 1.
  EXPECT_EQ(preview.swaps[2].tag, "[TERM_1]");
  EXPECT_EQ(preview.swaps[3].tag, "[TERM_2]");
  // Also shows that "w10" is hidden as a whole term, not as "w1" with a 0 left behind it.
  EXPECT_TRUE(preview.sent.ends_with("[TERM_10] mail [EMAIL_1]")) << preview.sent;
  const auto nothing = previewOf("nothing here");
  EXPECT_EQ(nothing.sent, "nothing here");
  EXPECT_TRUE(nothing.swaps.empty());
}

TEST_F(GuardStateTest, SendHistoryIsNewestFirstAndClearingEmptiesTheLedger) {
  QCoro::waitFor(guard.refreshSendHistory());  // no ledger: nothing happens
  auto ledger = std::make_shared<SendLedger>(dir.path(), SecretBox(key));
  // The entries are stamped 09:00, 09:01 and 09:02 and recorded in that order, so the newest is
  // the last one written and must come out first.
  const Date start = *parseISO8601("2026-12-01T09:00:00Z");
  for (int i = 0; i < 3; ++i)
    ledger->record(LedgerEntry::make(start + std::chrono::minutes(i), {"OpenAI"}, LedgerEntry::Action::sentHidden, {}));
  guard.setLedger(ledger);
  QCoro::waitFor(guard.refreshSendHistory());
  ASSERT_EQ(guard.sendHistory().size(), 3u);
  EXPECT_EQ(guard.sendHistory().front().time, start + std::chrono::minutes(2));
  guard.clearSendHistory();
  // Clearing finishes later, hence the wait. The ledger is asked as well, because an empty history
  // alone could mean that only the copy in memory was dropped.
  ASSERT_TRUE(waitFor([&] { return guard.sendHistory().empty(); }));
  EXPECT_TRUE(ledger->entries().empty());

  // A ledger that cannot be read gives an empty history.
  ledger->record(LedgerEntry::make(start, {"OpenAI"}, LedgerEntry::Action::cancelled, {}));
  QCoro::waitFor(guard.refreshSendHistory());
  // The history must hold something before the file is spoiled; otherwise the empty result below
  // would prove nothing.
  ASSERT_EQ(guard.sendHistory().size(), 1u);
  std::ofstream(ledger->path(), std::ios::binary) << "garbage";
  QCoro::waitFor(guard.refreshSendHistory());
  EXPECT_TRUE(guard.sendHistory().empty());
}

TEST_F(GuardStateTest, ARecordedAnswerReachesTheLedgerAndTheHistory) {
  const Date start = *parseISO8601("2026-12-01T09:00:00Z");
  const LedgerEntry entry = LedgerEntry::make(start, {"OpenAI"}, LedgerEntry::Action::sentHidden, {});
  guard.recordSend(entry);  // no ledger: nothing is counted
  QTest::qWait(50);
  EXPECT_TRUE(guard.sendHistory().empty());

  auto ledger = std::make_shared<SendLedger>(dir.path(), SecretBox(key));
  guard.setLedger(ledger);
  guard.recordSend(entry);
  // No refresh is asked for here: recording the answer brings the history up to date by itself.
  ASSERT_TRUE(waitFor([&] { return guard.sendHistory().size() == 1; }));
  EXPECT_EQ(guard.sendHistory().front(), entry);
  // Exactly one entry: the answer given before there was a ledger was dropped, not kept back and
  // written later.
  EXPECT_EQ(ledger->entries(), std::vector<LedgerEntry>{entry});
}

}  // namespace guard_state_tests
