/*
 * Tests the Notices object on its own, driving its error, information and Library lines with a
 * hand-moved clock. A report fills the line its context names and, for information and the
 * Library, starts a delay after which that line empties: 12 s and 10 s. The tests step the clock
 * to just before and exactly onto those moments, and count change signals to see when a line
 * speaks up. The fixture and its timers share one clock, so advancing it is what fires a pending
 * clearing.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Base/Notices.hpp"
#include "FakeTimers.hpp"

namespace notices_tests {

using namespace orvik;
using namespace std::chrono_literals;
using Line = NoticeContext::Line;
using Optional = std::optional<std::string>;

namespace {

class NoticesTest : public ::testing::Test {
 protected:
  // Must stay above the notices: members are initialised in order of declaration, and the timers
  // are built from this clock.
  std::shared_ptr<test::FakeTimers::Clock> clock = std::make_shared<test::FakeTimers::Clock>();
  // Held by pointer so that a test can destroy the notices while the clock lives on.
  std::unique_ptr<Notices> notices = std::make_unique<Notices>(std::make_shared<test::FakeTimers>(clock), nullptr);
};

// What the lines hold after a step.
struct Held {
  // Fields left out of a braced list are empty, so {} stands for four lines with nothing on them.
  Optional error;
  Optional actionURL;
  Optional info;
  Optional library;
};

void expectHeld(const Notices& notices, const Held& held, const std::string& what) {
  EXPECT_EQ(notices.error(), held.error) << what;
  EXPECT_EQ(notices.errorActionURL(), held.actionURL) << what;
  EXPECT_EQ(notices.info(), held.info) << what;
  EXPECT_EQ(notices.library(), held.library) << what;
}

// One Notices object goes through all the steps, so each expected state includes what earlier
// steps left. "Other." stays in the error line while information and the Library's line come and
// go beside it.
TEST_F(NoticesTest, EachLineKeepsItsOwnSentenceAndClearingRule) {
  struct Step {
    const char* what;
    std::function<void(Notices&)> act;
    std::chrono::milliseconds wait;  // moved on after the step
    Held held;                       // after the wait
  };
  // A wait belongs to the running total: information is reported and waits 11.9 s, then an empty
  // step adds 0.1 s and the line is gone at 12 s. The Library's line does the same with 9.9 s and
  // 0.1 s.
  const std::vector<Step> steps = {
      {"an error stays", [](Notices& n) { n.report("Broken."); }, 60s, {"Broken.", {}, {}, {}}},
      {"an error with its settings location",
       [](Notices& n) { n.report("Dictation is off.", NoticeContext::error("settings://keyboard")); }, 0s,
       {"Dictation is off.", "settings://keyboard", {}, {}}},
      {"a new error replaces the sentence and its location", [](Notices& n) { n.report("Other."); }, 0s,
       {"Other.", {}, {}, {}}},
      {"information joins", [](Notices& n) { n.report("Moved.", NoticeContext::info()); }, 11900ms,
       {"Other.", {}, "Moved.", {}}},
      {"information goes 12 s after", [](Notices&) {}, 100ms, {"Other.", {}, {}, {}}},
      {"the Library's line joins", [](Notices& n) { n.report("Saved 2 pages.", NoticeContext::library()); }, 9900ms,
       {"Other.", {}, {}, "Saved 2 pages."}},
      {"the Library's line goes 10 s after", [](Notices&) {}, 100ms, {"Other.", {}, {}, {}}},
      {"clearing the error takes its location", [](Notices& n) {
         n.report("Again.", NoticeContext::error("settings://keyboard"));
         n.clear(Line::error);
       }, 0s, {}},
      {"a withdrawn sentence no longer shown changes nothing", [](Notices& n) {
         n.report("Now.", NoticeContext::info());
         // Withdrawing names the sentence as well as the line, so a late withdrawal of "Before."
         // cannot remove the newer "Now.".
         n.withdraw(Line::info, "Before.");
       }, 0s, {{}, {}, "Now.", {}}},
      {"a withdrawn sentence still shown goes", [](Notices& n) { n.withdraw(Line::info, "Now."); }, 0s, {}},
      {"another chat clears the error and information, not the Library's line", [](Notices& n) {
         n.report("Broken.");
         n.report("Moved.", NoticeContext::info());
         n.report("Saved.", NoticeContext::library());
         n.clearChatLines();
       }, 0s, {{}, {}, {}, "Saved."}},
      {"the Library's line cleared by hand does not come back", [](Notices& n) { n.clear(Line::library); }, 20s, {}},
  };
  for (const Step& step : steps) {
    step.act(*notices);
    clock->advance(step.wait);
    expectHeld(*notices, step.held, step.what);
  }
}

// For information, A comes at 0 s and B at 5 s. At 16 s A's delay of 12 s is over yet B still
// shows, and it goes at 17 s. For the Library the same check falls at 14 s and the clearing at 15
// s.
TEST_F(NoticesTest, ALineClearsItselfOnlyWhileItHoldsTheSentenceItWasReportedWith) {
  struct Case {
    const char* what;
    NoticeContext context;
    std::chrono::milliseconds delay;
  };
  const Case cases[] = {{"information", NoticeContext::info(), 12s}, {"Library", NoticeContext::library(), 10s}};
  for (const Case& c : cases) {
    notices->report("A", c.context);
    clock->advance(5s);
    notices->report("B", c.context);
    clock->advance(c.delay - 1s);  // past A's delay: A's clearing was cancelled
    EXPECT_EQ(notices->line(c.context.line), "B") << c.what;
    clock->advance(1s);
    EXPECT_EQ(notices->line(c.context.line), std::nullopt) << c.what;
  }
}

TEST_F(NoticesTest, ANoticeIsClearedTwelveSecondsAfterItsLastSentence) {
  notices->report("A", NoticeContext::info());
  clock->advance(5s);
  notices->report("B", NoticeContext::info());
  clock->advance(11s);  // 16 s after A: A's clearing was cancelled
  EXPECT_EQ(notices->info(), "B");
  clock->advance(1s);
  EXPECT_EQ(notices->info(), std::nullopt);
}

// Repeating the sentence at 5 s moves the clearing from 12 s to 17 s, so the line still shows at
// 16 s. The text has not changed, so the signal count stays at 1.
TEST_F(NoticesTest, TheSameSentenceAgainRestartsTheInformationDelayWithoutANotification) {
  QSignalSpy spy(notices.get(), &Notices::infoChanged);
  notices->report("A", NoticeContext::info());
  clock->advance(5s);
  notices->report("A", NoticeContext::info());
  EXPECT_EQ(spy.count(), 1);
  clock->advance(11s);
  EXPECT_EQ(notices->info(), "A");
  clock->advance(1s);
  EXPECT_EQ(notices->info(), std::nullopt);
}

// Unlike information, the repeat at 5 s does not extend the delay: the line is gone 10 s after the
// first report.
TEST_F(NoticesTest, TheSameSentenceAgainLeavesTheLibraryDelayRunning) {
  QSignalSpy spy(notices.get(), &Notices::libraryChanged);
  notices->report("A", NoticeContext::library());
  clock->advance(5s);
  notices->report("A", NoticeContext::library());
  EXPECT_EQ(spy.count(), 1);
  clock->advance(5s);
  EXPECT_EQ(notices->library(), std::nullopt);
}

TEST_F(NoticesTest, EachLineTellsItsOwnChangeOnlyWhenWhatItShowsChanges) {
  QSignalSpy errors(notices.get(), &Notices::errorChanged);
  QSignalSpy infos(notices.get(), &Notices::infoChanged);
  QSignalSpy library(notices.get(), &Notices::libraryChanged);
  notices->report("E");
  notices->report("E");
  notices->report("E", NoticeContext::error("settings://keyboard"));  // the location alone changes the line
  notices->clear(Line::info);                                         // nothing there
  notices->report("I", NoticeContext::info());
  notices->report("L", NoticeContext::library());
  // The first report counts one and the added location another, while the identical repeat between
  // them counts nothing.
  EXPECT_EQ(errors.count(), 2);
  EXPECT_EQ(infos.count(), 1);
  EXPECT_EQ(library.count(), 1);
  EXPECT_EQ(notices->property("error").toString(), "E");
  EXPECT_EQ(notices->property("info").toString(), "I");
  EXPECT_EQ(notices->property("library").toString(), "L");
  notices->clearChatLines();
  // An empty line reads as an empty string through its property, where the C++ accessor gives
  // nullopt.
  EXPECT_EQ(notices->property("error").toString(), "");
  EXPECT_EQ(notices->property("info").toString(), "");
}

TEST_F(NoticesTest, AClearingLeavesALineThatChangedMeanwhile) {
  notices->report("Saved.", NoticeContext::library());
  notices->clear(Line::library);
  // Attached after the manual clearing, so it counts only what the following 20 s bring. Nothing
  // may be told, since the line is already empty.
  QSignalSpy spy(notices.get(), &Notices::libraryChanged);
  clock->advance(std::chrono::seconds(20));
  EXPECT_EQ(spy.count(), 0);

  notices->report("Undone.", NoticeContext::library());
  // The new sentence gets its full ten seconds, 9 s and then 1 s, untouched by the earlier report.
  clock->advance(std::chrono::seconds(9));
  EXPECT_EQ(notices->library(), "Undone.");
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(notices->library(), std::nullopt);
}

TEST_F(NoticesTest, APendingClearingDiesWithTheNotices) {
  notices->report("A", NoticeContext::info());
  notices->report("B", NoticeContext::library());
  // Destroys the notices with two clearings pending. The clock is held separately, so it can still
  // run past both delays, and the test passes by getting through that.
  notices.reset();
  clock->advance(20s);  // would touch destroyed notices if the timer outlived them
  SUCCEED();
}

TEST(NoticesWithoutTimers, LinesStayUntilReplacedOrCleared) {
  // Null timers are allowed: reporting to lines that would otherwise clear themselves still works
  // and both sentences are held.
  Notices notices(nullptr, nullptr);
  notices.report("Moved.", NoticeContext::info());
  notices.report("Saved.", NoticeContext::library());
  EXPECT_EQ(notices.info(), "Moved.");
  EXPECT_EQ(notices.library(), "Saved.");
}

}  // namespace

}  // namespace notices_tests
