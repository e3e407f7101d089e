/*
 * Checks when the strips for chat mode and for the wake phrase appear, and what they say. Both are
 * computed from flags plus a set of dismissed keys: a strip or tip has a key naming its state, and
 * it is hidden when that key is in the set. Because the key changes with the state, dismissing one
 * state leaves the others visible.
 */
#include <gtest/gtest.h>

#include "ChatScreen/Strips.hpp"

namespace strips_tests {

using namespace sundrelane;
using namespace sundrelane::Strips;

namespace {

TEST(Strips, TheModeStripShowsWhatProtectsOrShapesTheChat) {
  struct Case {
    bool hasChat, isPrivate, isIncognito;
    WikiMode mode;
    std::set<std::string> dismissed;
    bool privateRow, tip, incognitoRow;
  };
  // Without a chat nothing shows, even with all flags on. The tip depends on mode and dismissed
  // keys: off gives none, and a dismissed "wikimode-Auto" hides the automatic tip but not the one
  // for always. Dismissing the tip leaves the private row in place.
  const Case cases[] = {
      {false, true, true, WikiMode::always, {}, false, false, false},
      {true, false, false, WikiMode::off, {}, false, false, false},
      {true, false, false, WikiMode::automatic, {}, false, true, false},
      {true, false, false, WikiMode::automatic, {"wikimode-Auto"}, false, false, false},
      {true, false, false, WikiMode::always, {"wikimode-Auto"}, false, true, false},
      {true, true, false, WikiMode::off, {}, true, false, false},
      {true, true, false, WikiMode::automatic, {"wikimode-Auto"}, true, false, false},
      {true, true, true, WikiMode::always, {}, true, true, true},
      {true, false, true, WikiMode::off, {}, false, false, true},
  };
  for (const auto& c : cases) {
    const auto strip = modeStrip(c.hasChat, c.isPrivate, c.isIncognito, c.mode, c.dismissed);
    EXPECT_EQ(strip.privateRow, c.privateRow);
    EXPECT_EQ(strip.tip.has_value(), c.tip);
    EXPECT_EQ(strip.incognitoRow, c.incognitoRow);
    // shows() must be true as soon as one of the three parts is present, so the expected value is
    // derived from the same columns.
    EXPECT_EQ(strip.shows(), c.privateRow || c.tip || c.incognitoRow);
  }
  const auto strip = modeStrip(true, false, false, WikiMode::always, {});
  EXPECT_EQ(strip.tipKey, "wikimode-Always");
  EXPECT_EQ(*strip.tip,
            "Library Always: Orvik looks through your Library for every message. Type /nolibrary before a message "
            "to skip it once, or /library to force it.");
  // An empty state still leaves the separator and its trailing space.
  EXPECT_EQ(voiceText(""), "Voice conversation \u00B7 ");
}

TEST(Strips, TheWakeStripNamesTheListenersStateAndHidesPerState) {
  struct Case {
    bool muted, asleep, listening;
    const char* key;
    const char* text;
  };
  // The rows run from strongest to weakest: muted wins over asleep, asleep over listening, and
  // with none of them the strip says it is starting. The key lists the three flags in the order
  // muted, asleep, listening, so false, true, true gives "wake-false-true-true".
  const Case cases[] = {
      {true, true, true, "wake-true-true-true", "\u201CHey Orvik\u201D is muted"},
      {false, true, true, "wake-false-true-true", "\u201CHey Orvik\u201D is paused while the computer sleeps or is locked"},
      {false, false, true, "wake-false-false-true",
       "Listening for \u201CHey Orvik\u201D (on this computer only; nothing is kept)"},
      {false, false, false, "wake-false-false-false", "\u201CHey Orvik\u201D is starting\u2026"},
  };
  for (const auto& c : cases) {
    const auto strip = wakeStrip(true, false, c.muted, c.asleep, c.listening, {});
    EXPECT_TRUE(strip.shows);
    EXPECT_EQ(strip.key, c.key);
    EXPECT_EQ(strip.text, c.text);
    // Button and symbol follow the muted flag alone; sleeping or starting doesn't change them.
    EXPECT_EQ(strip.button, c.muted ? "Unmute" : "Mute");
    EXPECT_EQ(strip.symbol, c.muted ? "mic.slash" : "ear");
  }
  // The first argument must be true and the second false for the strip to appear, whatever the
  // listener is doing.
  EXPECT_FALSE(wakeStrip(false, false, false, false, true, {}).shows);
  EXPECT_FALSE(wakeStrip(true, true, false, false, true, {}).shows);
  // Hiding "starting" does not hide "listening".
  const std::set<std::string> hidden{"wake-false-false-false"};
  EXPECT_FALSE(wakeStrip(true, false, false, false, false, hidden).shows);
  EXPECT_TRUE(wakeStrip(true, false, false, false, true, hidden).shows);
}

}  // namespace

}  // namespace strips_tests
