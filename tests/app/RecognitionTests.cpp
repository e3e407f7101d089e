/*
 * Drives RecognisingDictation and WakeListener over fakes, so that a test decides when a result
 * arrives and how much time passes. Starting either one leaves a `deliver` callback in its fake;
 * calling that plays a result of the recogniser, and the fixture's hooks collect what comes out as
 * texts, ends, wakes or problems. The fakes also record what was asked of them, such as `starts`
 * and `microphoneOpen`. Time moves through clock->advance, which lets limits and pauses be checked
 * to the millisecond without waiting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeRecogniser.hpp"
#include "FakeTimers.hpp"
#include "Voice/RecognisingDictation.hpp"
#include "Voice/WakeListener.hpp"

namespace recognition_tests {

using namespace orvik;
using namespace std::chrono_literals;
using sundrelane::DictationError;
using test::FakeRecogniser;
using test::FakeSpotter;
using test::FakeTimers;

// A dictation session over a fake recogniser, with what reached its caller.
class DictationTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTimers::Clock> clock = std::make_shared<FakeTimers::Clock>();
  std::shared_ptr<FakeRecogniser> recogniser = std::make_shared<FakeRecogniser>();
  // Members are initialised in the order they are declared, so `clock` and `recogniser` have to
  // stay above the session that is built from them.
  RecognisingDictation session{recogniser, std::make_shared<FakeTimers>(clock)};
  std::vector<std::string> texts;
  std::vector<std::optional<DictationError>> ends;
  // Starts as true so that a false can only have been written by the end callback.
  bool listeningAtEnd = true;
  std::optional<DictationError> thrown;

  // Starts the session; returns the error it threw, if it threw before waiting.
  std::optional<DictationError> start() {
    thrown.reset();
    // The lambda captures nothing and takes references as parameters: a coroutine's parameters
    // live in its frame, while captures would die with the temporary lambda as soon as the start
    // is suspended. `out` refers to a member for the same reason, since a late error may be
    // written after start() has returned.
    [](RecognisingDictation& s, DictationTest& t, std::optional<DictationError>& out) -> QCoro::Task<> {
      try {
        co_await s.start(
            "en-GB", [&t](const std::string& text) { t.texts.push_back(text); },
            [&t](std::optional<DictationError> error) {
              // Read inside the callback, because the session must already count as ended when its
              // caller hears of it.
              t.listeningAtEnd = t.session.isListening();
              t.ends.push_back(std::move(error));
            });
      } catch (const DictationError& error) {
        out = error;
      }
    }(session, *this, thrown);
    // Empty both when the start succeeded and when it is still suspended, so ASSERT_FALSE(start())
    // alone does not prove that the session listens.
    return thrown;
  }

  void deliver(Recogniser::Result result) {
    ASSERT_TRUE(recogniser->deliver);
    const Recogniser::OnResult current = recogniser->deliver;  // ending the recognition drops the original
    current(std::move(result));
  }
};

TEST_F(DictationTest, StitchesPartialsAndEndsOnceWithTheFinalText) {
  ASSERT_FALSE(start());
  EXPECT_TRUE(session.isListening());
  EXPECT_EQ(recogniser->asked, "en-GB");
  deliver({"buy some milk", 1.5, false, {}});
  // The number falls from 1.5 to 0.4 and the text no longer holds the earlier words, yet these
  // must stay: the caller gets "buy some milk and". The next result then replaces "and" with "and
  // bread" and does not append to it.
  deliver({"and", 0.4, false, {}});
  session.stop();
  EXPECT_TRUE(recogniser->finished);
  // stop() asks the recogniser to finish but does not end the session; the final result does that.
  EXPECT_TRUE(session.isListening());
  deliver({"and bread", 0.9, true, {}});
  EXPECT_EQ(texts, (std::vector<std::string>{"buy some milk", "buy some milk and", "buy some milk and bread"}));
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_FALSE(ends[0]);
  EXPECT_FALSE(listeningAtEnd);
  EXPECT_FALSE(recogniser->microphoneOpen);
  // Runs well past the two-second limit that stop() set, which must not report a second end.
  clock->advance(5s);
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(DictationTest, HowARecognitionEndsDecidesTheError) {
  using enum DictationError::Case;
  struct Case {
    Recogniser::Result last;
    std::optional<DictationError> error;
  };
  // The first message is recognised although part of it is in capitals, and becomes a case of its
  // own. The second is not one of the known ones, so it becomes `failed` and keeps its text. In
  // the third the result is final, and that outweighs the error that came with it.
  const Case cases[] = {
      {{std::nullopt, 0, false, "Siri and Dictation are DISABLED"}, DictationError(dictationDisabled)},
      {{std::nullopt, 0, false, "No speech detected"}, DictationError(failed, "No speech detected")},
      {{"done", 1, true, "late error"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last.error.value_or(""));
    ends.clear();
    // The same session is started in each round, so an end, with or without an error, must leave
    // it ready for another start.
    ASSERT_FALSE(start());
    deliver(c.last);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], c.error);
    EXPECT_FALSE(recogniser->microphoneOpen);
  }
}

TEST_F(DictationTest, AStoppedRecogniserThatNeverFinishesEndsWithinTwoSecondsWithTheTextSoFar) {
  ASSERT_FALSE(start());
  deliver({"remember the keys", 1.2, false, {}});
  session.stop();
  // A repeated stop must neither fail nor lead to a second end.
  session.stop();
  // 1999 ms and then 1 ms add up to exactly two seconds, which pins the limit from both sides.
  clock->advance(1999ms);
  EXPECT_TRUE(ends.empty());
  EXPECT_TRUE(recogniser->microphoneOpen);
  clock->advance(1ms);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_FALSE(ends[0]);
  EXPECT_EQ(texts, std::vector<std::string>{"remember the keys"});
  EXPECT_FALSE(recogniser->microphoneOpen);
  EXPECT_FALSE(session.isListening());
}

TEST_F(DictationTest, AStopDuringTheStartCancelsItAndASecondStartIsRefused) {
  // With `hold` set the start waits at the gate, so start() returns while the microphone is still
  // being opened.
  recogniser->hold = true;
  ASSERT_FALSE(start());
  EXPECT_FALSE(session.isListening());
  ASSERT_FALSE(start());  // while the first still opens the microphone
  session.stop();
  // Resumes the held start, which must notice the stop, close the microphone and report one end
  // without an error. The refused second start adds neither a recognition nor an end.
  recogniser->gate.release();
  EXPECT_EQ(recogniser->starts, 1);
  EXPECT_FALSE(recogniser->microphoneOpen);
  EXPECT_FALSE(session.isListening());
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_FALSE(ends[0]);
  EXPECT_TRUE(texts.empty());
}

TEST_F(DictationTest, AStartThatThrowsCallsNothingAndLeavesTheSessionFreeForTheNext) {
  recogniser->refuse = DictationError(DictationError::Case::noMicrophone);
  // The error comes out of the awaited start and not through the end callback, which is why `ends`
  // is still empty below.
  EXPECT_EQ(start(), DictationError(DictationError::Case::noMicrophone));
  EXPECT_FALSE(session.isListening());
  recogniser->refuse.reset();
  ASSERT_FALSE(start());
  EXPECT_TRUE(session.isListening());
  EXPECT_TRUE(ends.empty());
}

TEST_F(DictationTest, ResultsOfAnEndedRecognitionReachNobody) {
  ASSERT_FALSE(start());
  // A copy of the first recognition's callback, called after the second has begun. Its results
  // must not be taken for those of the running session.
  const Recogniser::OnResult earlier = recogniser->deliver;
  deliver({"first", 1, true, {}});
  ASSERT_FALSE(start());
  earlier({"stale words", 2, false, {}});
  earlier({std::nullopt, 0, false, "stale error"});
  EXPECT_EQ(texts, std::vector<std::string>{"first"});
  EXPECT_EQ(ends.size(), 1u);
  EXPECT_TRUE(session.isListening());
}

// A wake listener over a fake spotter, with the wakes and problems it reported.
class WakeTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTimers::Clock> clock = std::make_shared<FakeTimers::Clock>();
  std::shared_ptr<FakeSpotter> spotter = std::make_shared<FakeSpotter>();
  WakeListener listener{spotter, std::make_shared<FakeTimers>(clock)};
  int wakes = 0;
  std::vector<DictationError> problems;

  void SetUp() override {
    // Both hooks are set before a test calls start(), so a problem during the start is collected
    // too.
    listener.onWake = [this] { ++wakes; };
    listener.onProblem = [this](const DictationError& error) { problems.push_back(error); };
  }

  void start() { listener.start("en-GB"); }

  void hear(std::optional<std::string> heard, bool ended = false, std::optional<std::string> error = {}) {
    ASSERT_TRUE(spotter->deliver);
    const KeyphraseSpotter::OnResult current = spotter->deliver;  // ending the listening drops the original
    current({std::move(heard), ended, std::move(error)});
  }
};

TEST_F(WakeTest, WakesOnTheFirstMatchAndClosesTheMicrophone) {
  start();
  EXPECT_TRUE(listener.isListening());
  const KeyphraseSpotter::OnResult session = spotter->deliver;
  hear("what hey there");
  // The phrase counts at the end of longer text and with "orbik" in place of "orvik"; "hey there"
  // alone, one line up, does not wake.
  hear("what hey there ok orbik");
  EXPECT_EQ(wakes, 1);
  EXPECT_FALSE(listener.isListening());
  EXPECT_FALSE(spotter->microphoneOpen);
  session({"hey orvik", false, {}});
  // A minute is longer than the 45 seconds after which a running listening is renewed, so an
  // unchanged `starts` shows that the wake cancelled the renewal.
  clock->advance(60s);
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(spotter->starts, 1);
}

TEST_F(WakeTest, AListeningThatEndsOrGrowsOldIsBegunAnewAndItsLateResultsAreIgnored) {
  start();
  KeyphraseSpotter::OnResult first = spotter->deliver;
  // Not a match, because a word stands between "hey" and "orvik". The end without an error begins
  // the next listening at once, with no time passing.
  hear("hey there orvik", true);
  EXPECT_EQ(spotter->starts, 2);
  first({"hey orvik", false, {}});
  EXPECT_EQ(wakes, 0);
  const KeyphraseSpotter::OnResult second = spotter->deliver;
  // 44 s and 1 s make the 45 seconds after which a listening is replaced, counted from the start
  // of the second one.
  clock->advance(44s);
  EXPECT_EQ(spotter->starts, 2);
  clock->advance(1s);
  EXPECT_EQ(spotter->starts, 3);
  second({"hey orvik", false, {}});
  EXPECT_EQ(wakes, 0);
  hear("hey orvik");
  EXPECT_EQ(wakes, 1);
}

TEST_F(WakeTest, AStopDuringTheStartClosesTheMicrophoneOnceItOpens) {
  spotter->hold = true;
  start();
  // A start while the first is still opening is ignored: `starts` stays at 1.
  start();
  listener.stop();
  spotter->gate.release();
  EXPECT_EQ(spotter->starts, 1);
  EXPECT_FALSE(spotter->microphoneOpen);
  EXPECT_FALSE(listener.isListening());
  clock->advance(60s);
  EXPECT_EQ(spotter->starts, 1);
  spotter->hold = false;
  start();
  EXPECT_TRUE(listener.isListening());
}

TEST_F(WakeTest, AStartAfterAStopWaitsForTheRenewalStillOpeningTheMicrophone) {
  start();
  spotter->hold = true;
  hear("no phrase here", true);  // the next listening begins and is still opening
  listener.stop();
  // The stop decides the outcome: once the gate opens, the microphone is closed, no third
  // listening has begun and the listener is off.
  start();
  spotter->gate.release();
  EXPECT_EQ(spotter->starts, 2);
  EXPECT_FALSE(spotter->microphoneOpen);
  EXPECT_FALSE(listener.isListening());
}

TEST_F(WakeTest, AProblemAtTheStartIsReportedAndNotRetried) {
  spotter->refuse = DictationError(DictationError::Case::onDeviceUnavailable, "Deutsch");
  start();
  EXPECT_EQ(problems, std::vector<DictationError>{*spotter->refuse});
  EXPECT_FALSE(listener.isListening());
  // A first start that fails is final, unlike the failed restarts further down, which are tried
  // again after a pause.
  clock->advance(120s);
  EXPECT_EQ(spotter->starts, 1);
}

TEST_F(WakeTest, FailuresBackOffAndFiveWithinAMinuteTurnTheListenerOff) {
  start();
  // Each failure waits longer before the next try: 1, 2, 4 and 8 seconds.
  for (const auto pause : {1s, 2s, 4s, 8s}) {
    const int starts = spotter->starts;
    hear(std::nullopt, true, "audio device went away");
    EXPECT_FALSE(spotter->microphoneOpen);
    // The listener counts as listening during the pause, although the microphone is closed until
    // the next try.
    EXPECT_TRUE(listener.isListening());
    clock->advance(pause - 1ms);
    EXPECT_EQ(spotter->starts, starts);
    clock->advance(1ms);
    EXPECT_EQ(spotter->starts, starts + 1);
  }
  EXPECT_TRUE(problems.empty());
  // The fifth failure comes 1 + 2 + 4 + 8 = 15 seconds after the first, so all five fall within a
  // minute. Only now is a problem reported and the listener turned off.
  hear(std::nullopt, true, "audio device went away");
  EXPECT_FALSE(listener.isListening());
  EXPECT_FALSE(spotter->microphoneOpen);
  EXPECT_EQ(problems, std::vector<DictationError>{DictationError::classify("audio device went away")});
  const int starts = spotter->starts;
  clock->advance(120s);
  EXPECT_EQ(spotter->starts, starts);
}

TEST_F(WakeTest, FailuresSpreadOverMoreThanAMinuteKeepItListening) {
  start();
  for (int i = 0; i < 8; ++i) {
    hear(std::nullopt, true, "buffer overrun");
    // At 20 seconds apart a minute never holds five failures. The 20 seconds must also outlast
    // each pause, or hear() would find no callback to deliver to.
    clock->advance(20s);
  }
  EXPECT_TRUE(listener.isListening());
  EXPECT_TRUE(problems.empty());
}

TEST_F(WakeTest, ARestartThatCannotOpenTheMicrophoneCountsAsAFailure) {
  start();
  spotter->refuse = DictationError(DictationError::Case::noMicrophone);
  // The end carries no error, so the restart is immediate and fails as the first failure. The
  // retries after 1, 2, 4 and 8 seconds make it five.
  hear(std::nullopt, true);
  for (const auto pause : {1s, 2s, 4s, 8s}) clock->advance(pause);
  EXPECT_FALSE(listener.isListening());
  EXPECT_EQ(problems, std::vector<DictationError>{DictationError(DictationError::Case::noMicrophone)});
}

}  // namespace recognition_tests
