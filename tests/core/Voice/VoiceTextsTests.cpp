/*
 * Checks the small decisions and texts around voice input: when to listen for the wake phrase, how
 * dictated words join a draft, where the card goes on the screen, and how repeated failures are
 * put into words. Each is a function of its arguments alone, tested with a table of cases.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Voice/VoiceTexts.hpp"

namespace voice_texts_tests {

using namespace sundrelane;
using VoiceTexts::WakeConditions;

TEST(VoiceTexts, TheWakePhraseIsWantedOnlyWhenSwitchedOnAndNothingElseHoldsTheMicrophone) {
  struct Case {
    const char* name;
    WakeConditions conditions;
    bool wanted;
  };
  // Fields not named keep their defaults, and the last row for each blocking flag sets that flag
  // alone, so dropping any one of the four from the rule fails a row.
  const Case cases[] = {
      {"switched on, nothing else", {.enabled = true}, true},
      {"switched off", {}, false},
      {"muted", {.enabled = true, .muted = true}, false},
      {"in a voice conversation", {.enabled = true, .voiceChatActive = true}, false},
      {"dictating", {.enabled = true, .dictating = true}, false},
      {"asleep, locked or switched away", {.enabled = true, .asleep = true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VoiceTexts::wakeWanted(c.conditions), c.wanted);
  }
}

TEST(VoiceTexts, DictationJoinsTheTrimmedDraftAndTheDictatedTextWithOneSpace) {
  struct Case {
    const char* draft;
    const char* dictated;
    const char* field;
  };
  // A blank draft adds no leading space, while empty dictated text still leaves the joining space
  // after the draft.
  const Case cases[] = {
      {"", "buy milk", "buy milk"},
      {"  \n\t ", "buy milk", "buy milk"},
      {"Remind me to", "buy milk", "Remind me to buy milk"},
      {"Remind me to ", "buy milk", "Remind me to buy milk"},
      {"\n Remind me to\n\n", "buy milk", "Remind me to buy milk"},
      {"Remind me to", "", "Remind me to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draft);
    EXPECT_EQ(VoiceTexts::dictatedDraft(c.draft, c.dictated), c.field);
  }
}

TEST(VoiceTexts, TheCardSitsAtTheTopRightOfTheFreeArea) {
  struct Case {
    const char* name;
    VoiceTexts::Area available;
    int cardHeight;
    VoiceTexts::Point at;
  };
  // The card's left edge is 360 in from the right edge of the area, and both axes include the
  // area's origin: 1920 + 2560 - 360 = 4120 and 32 + 30 = 62. At height 190 the card sits 30 below
  // the top; at 260 that gap is gone, but the card does not rise above the area.
  const Case cases[] = {
      {"a card of the first size", {0, 0, 1920, 1080}, 190, {1560, 30}},
      {"a panel above the free area and a second screen", {1920, 32, 2560, 1408}, 190, {4120, 62}},
      {"a card taller than the drop stays inside the area", {0, 27, 1280, 773}, 260, {920, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VoiceTexts::cardPosition(c.available, c.cardHeight), c.at);
  }
}

// The give-up sentence says how often and within how long listening failed, as the listener counts.
TEST(VoiceTexts, TheWakeGiveUpSentenceCountsTheFailuresAndTheirWindow) {
  using std::chrono::seconds;
  struct Case {
    int failures;
    seconds window;
    std::string_view counted;
  };
  // One and two become "once" and "twice", and ten is still a word while 12 is in digits. Whole
  // minutes are given as minutes, so 120 seconds reads "2 minutes" but 90 stays "90 seconds".
  const Case cases[] = {
      {5, seconds(60), "failed five times within a minute."},
      {1, seconds(60), "failed once within a minute."},
      {2, seconds(1), "failed twice within a second."},
      {3, seconds(30), "failed three times within 30 seconds."},
      {12, seconds(120), "failed 12 times within 2 minutes."},
      {10, seconds(90), "failed ten times within 90 seconds."},
  };
  for (const Case& c : cases) {
    const std::string sentence = VoiceTexts::wakeGaveUp(c.failures, c.window, "The microphone stopped.");
    EXPECT_EQ(sentence, "Orvik stopped listening for \u201CHey Orvik\u201D because listening " + std::string(c.counted) +
                            " Turn the wake phrase on again to try once more. The last problem: The microphone stopped.");
  }
}

}  // namespace voice_texts_tests

