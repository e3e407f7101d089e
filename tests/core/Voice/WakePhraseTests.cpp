/*
 * Checks which heard texts count as the wake phrase, and the edit distance between two words.
 */
#include <gtest/gtest.h>

#include "Voice/WakePhrase.hpp"

namespace wake_phrase_tests {

using namespace sundrelane;

TEST(WakePhrase, HearsAGreetingFollowedDirectlyByTheName) {
  struct Case {
    const char* text;
    bool matches;
  };
  // Distance alone does not decide: "orvique" is 3 edits from "orvik" and "arvick" 2, and both
  // match, while "arvak" and "orvikkk" at 2 do not. A name split in two is held more strictly,
  // since "or vick" fails although joined it is 1 edit away.
  const Case cases[] = {
      {"Hey Orvik", true},
      {"HEY, ORVIK!", true},
      {"so hey orvik", true},
      {"ok orbik", true},
      {"hi orvique", true},
      {"hey or vik", true},
      {"hey 2orvik", true},
      {"okay arvick what time is it", true},
      {"hei orvi", true},
      {"orvik", false},
      {"heyorvik", false},
      {"hey there orvik", false},
      {"hey arvak", false},
      {"hey or vick", false},
      {"", false},
      {"123 !?", false},
      {"orvik hey", false},
      {"hello orvik", false},
      {"hey orvikkk", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WakePhrase::matches(c.text), c.matches);
  }
}

TEST(WakePhrase, DistanceCountsCharacterEdits) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t distance;
  };
  // "é" against "e" is 1 because characters are counted; its two UTF-8 bytes would make it 2.
  const Case cases[] = {
      {"", "", 0},        {"", "orvik", 5},      {"abc", "", 3},         {"orvik", "orvik", 0},
      {"orbik", "orvik", 1}, {"arvak", "orvik", 2}, {"orvique", "orvik", 3}, {"kitten", "sitting", 3},
      {"orvk", "orvik", 1},  {"orviik", "orvik", 1}, {"é", "e", 1},          {"héy", "hey", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    EXPECT_EQ(WakePhrase::distance(c.a, c.b), c.distance);
    // Swapping the words turns insertions into deletions, so the count must stay the same.
    EXPECT_EQ(WakePhrase::distance(c.b, c.a), c.distance);
  }
}

}  // namespace wake_phrase_tests
