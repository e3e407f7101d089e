/*
 * Checks how partial speech results are joined into one text, which obstacle to dictation is
 * reported first, and how a failure message becomes an error value. The stitcher keeps state
 * between updates, so its cases are sequences fed in order; the policy and the classifier are
 * static calls checked one input at a time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Voice/DictationError.hpp"
#include "Voice/DictationPolicy.hpp"
#include "Voice/DictationStitcher.hpp"

namespace dictation_rules_tests {

using namespace sundrelane;

TEST(DictationStitcher, KeepsEarlierStretchesWhenTheRecogniserStartsAfresh) {
  // One recogniser result, its end time in seconds, and the whole text expected right after it.
  struct Partial {
    std::string text;
    double end;
    std::string stitched;
  };
  struct Case {
    const char* name;
    std::vector<Partial> partials;
  };
  // Two things commit the previous text: the end time falling by more than 0.3, or the new text
  // being less than half as long. "ok" after 21 characters tests the second alone, since time
  // moves on from 3.0 to 3.1. In doubles 1.0 - 0.7 lands just above 0.3 while 1.0 - 0.3 gives 0.7,
  // so how the comparison is arranged decides the 0.3 row. In the empty-partial row, "y" goes back
  // by 0.5, yet the empty text before it is not committed, which would have added a second space.
  const Case cases[] = {
      {"growing partials pass unchanged",
       {{"buy", 0.4, "buy"}, {"buy some", 0.9, "buy some"}, {"buy some milk", 1.5, "buy some milk"}}},
      {"the end time went back by 3.4 seconds",
       {{"buy some milk today", 4.0, "buy some milk today"}, {"and", 0.6, "buy some milk today and"}}},
      {"21 characters then 2 later on",
       {{"call the bakery today", 3.0, "call the bakery today"}, {"ok", 3.1, "call the bakery today ok"}}},
      {"a short last text never commits",
       {{"milk", 1.0, "milk"}, {"m", 1.2, "m"}}},
      {"going back exactly 0.3 seconds is a correction, not a pause",
       {{"hi", 1.0, "hi"}, {"hi there", 0.7, "hi there"}}},
      {"exactly twice as long does not commit",
       {{"abcdefghij", 1.0, "abcdefghij"}, {"abcde", 1.1, "abcde"}}},
      {"lengths count characters, not bytes",
       {{"été café ça", 1.0, "été café ça"}, {"où", 1.1, "été café ça où"}},
      },
      {"an empty partial leaves the committed text and one space, and is never compared with",
       {{"first part", 2.0, "first part"},
        {"x", 0.5, "first part x"},
        {"", 0.6, "first part "},
        {"y", 0.1, "first part y"}}},
      {"pieces join with one space even around white space",
       {{"hello there ", 2.0, "hello there "}, {" you", 0.2, "hello there   you"}}},
      {"three stretches",
       {{"one two three", 2.0, "one two three"},
        {"four", 0.5, "one two three four"},
        {"four five", 1.0, "one two three four five"},
        {"six", 0.2, "one two three four five six"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh stitcher for each case, or text committed by one would lead the next.
    DictationStitcher stitcher;
    for (const Partial& partial : c.partials) EXPECT_EQ(stitcher.update(partial.text, partial.end), partial.stitched);
  }
}

TEST(DictationPolicy, NamesTheFirstProblemInTheOrderTheUserFixesThem) {
  using enum DictationError::Case;
  struct Case {
    bool speech, microphone, onDevice;
    std::optional<DictationError> problem;
  };
  // Speech permission comes before the microphone, and the microphone before on-device support, so
  // with all three missing only the first is named. Only the on-device problem carries the
  // language name.
  const Case cases[] = {
      {true, true, true, std::nullopt},
      {false, false, false, DictationError(speechPermissionDenied)},
      {false, true, true, DictationError(speechPermissionDenied)},
      {true, false, false, DictationError(microphonePermissionDenied)},
      {true, true, false, DictationError(onDeviceUnavailable, "Deutsch")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speech << c.microphone << c.onDevice);
    EXPECT_EQ(DictationPolicy::problem(c.speech, c.microphone, c.onDevice, "Deutsch"), c.problem);
  }
}

TEST(DictationError, ClassifyTellsSwitchedOffDictationFromOtherFailures) {
  using enum DictationError::Case;
  struct Case {
    const char* message;
    DictationError expected;
  };
  // Dictation counts as switched off only if the message holds "disabled" together with "Siri" or
  // "dictation", in any letter case. "Recording Disabled" lacks the second part and "Siri is not
  // available" the first; such messages are kept word for word in a failed error.
  const Case cases[] = {
      {"Siri and Dictation are disabled", DictationError(dictationDisabled)},
      {"SIRI DISABLED", DictationError(dictationDisabled)},
      {"dictation was Disabled by the user", DictationError(dictationDisabled)},
      {"Siri is not available", DictationError(failed, "Siri is not available")},
      {"Recording Disabled", DictationError(failed, "Recording Disabled")},
      {"The Audio Ended", DictationError(failed, "The Audio Ended")},
      {"", DictationError(failed, "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(DictationError::classify(c.message), c.expected);
  }
}

}  // namespace dictation_rules_tests
