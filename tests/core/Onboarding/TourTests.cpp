/*
 * Checks the tour's fixed steps and the arithmetic around them: when it starts, how it moves, what
 * its counter reads and where its card is placed. The current step is an optional index from zero,
 * with no value meaning that no tour is running. For the layout, cutOut widens an anchor's
 * rectangle and cardPosition takes such a rectangle with the window's size and gives the centre of
 * the card.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "Onboarding/Tour.hpp"

namespace tour_tests {

using namespace sundrelane;

namespace {

TEST(Tour, StopsPointAtTheSixAnchorsBetweenAWelcomeAndAnEnding) {
  const auto steps = Tour::steps();
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front().id, "welcome");
  EXPECT_EQ(steps.front().anchor, std::nullopt);
  EXPECT_EQ(steps.back().id, "done");
  EXPECT_EQ(steps.back().anchor, std::nullopt);
  std::set<std::string_view> ids;
  std::set<std::string_view> anchors;
  for (const TourStep& step : steps) {
    ids.insert(step.id);
    // Steps without an anchor add nothing, so the comparison below covers just the places pointed
    // at. The set would hide two steps sharing an anchor.
    if (step.anchor) anchors.insert(*step.anchor);
  }
  // A repeated id would leave the set smaller than the list of steps.
  EXPECT_EQ(ids.size(), steps.size());
  EXPECT_EQ(anchors, (std::set<std::string_view>{"places", "model", "composer", "quick", "panel", "tab-search"}));
}

TEST(Tour, CardTextsSpeakOfThisComputerAndItsKeys) {
  for (const TourStep& step : Tour::steps()) {
    SCOPED_TRACE(std::string(step.id));
    for (std::string_view text : {step.title, step.text}) {
      EXPECT_EQ(text.find("Mac"), std::string_view::npos);
      // The two escapes here are the signs for the Command and Shift keys.
      EXPECT_EQ(text.find("\u2318"), std::string_view::npos);
      EXPECT_EQ(text.find("\u21e7"), std::string_view::npos);
    }
  }
  // Steps are picked by position, so adding or moving one before these shifts the indices here as
  // well as the bounds in the movement and counter tests.
  EXPECT_EQ(Tour::steps()[6].title, "Find anything: Ctrl+K");
  EXPECT_EQ(Tour::steps()[7].text,
            "Ctrl+I opens your Library, Ctrl+J your notes, Ctrl+Y the full calendar. Help (Shift+Ctrl+/) explains "
            "the rest.");
}

TEST(Tour, StartsByItselfOnlyBeforeItWasOnceSeen) {
  const struct {
    std::int64_t seen;
    // Anything below 1 counts as not seen, including a negative stored value such as -3.
    bool starts;
  } cases[] = {{-3, true}, {0, true}, {1, false}, {2, false}};
  for (const auto& c : cases) EXPECT_EQ(Tour::shouldStart(c.seen), c.starts) << c.seen;
}

TEST(Tour, StepsMoveOnAndBackWithinTheTour) {
  using Step = std::optional<std::size_t>;
  const struct {
    Step from;
    Step next;
    Step previous;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},  // no tour: both do nothing
      {0, 1, 0},                                   // back on the first step stays there
      {1, 2, 0},
      {6, 7, 5},
      {7, std::nullopt, 6},  // next on the last step ends the tour
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from ? std::to_string(*c.from) : "none");
    EXPECT_EQ(Tour::next(c.from), c.next);
    EXPECT_EQ(Tour::previous(c.from), c.previous);
  }
}

TEST(Tour, CounterReadsTheStepOfAll) {
  // The argument counts from zero and the text from one, so index 7 is the last of eight.
  EXPECT_EQ(Tour::counter(0), "1 of 8");
  EXPECT_EQ(Tour::counter(2), "3 of 8");
  EXPECT_EQ(Tour::counter(7), "8 of 8");
}

TEST(Tour, CutOutGrowsTheAnchorOnEverySide) {
  // Six is added on each side: 10 - 6 = 4 and 20 - 6 = 14 for the corner, 100 + 12 = 112 and 40 +
  // 12 = 52 for the size.
  EXPECT_EQ(Tour::cutOut({10, 20, 100, 40}), (TourRect{4, 14, 112, 52}));
}

TEST(Tour, CardSitsBesideTheCutOutWhereItFits) {
  const struct {
    const char* name;
    std::optional<TourRect> cutOut;
    double width, height;
    // The expected points agree with a card 320 wide and 190 high, 16 away from the cut-out and
    // clamped to 12 from the window's edge. For "right of it" the cut-out ends at 300, so x is 300
    // + 16 + 160 = 476. The clamped heights are 12 + 95 = 107 and 700 - 107 = 593.
    TourPoint centre;
  } cases[] = {
      {"no cut-out: centred", std::nullopt, 1000, 700, {500, 350}},
      {"right of it", TourRect{100, 200, 200, 100}, 1000, 700, {476, 250}},
      {"right, near the top: clamped down", TourRect{100, 0, 200, 40}, 1000, 700, {476, 107}},
      {"right, near the bottom: clamped up", TourRect{100, 660, 200, 40}, 1000, 700, {476, 593}},
      {"right in a window 200 high: the low edge wins", TourRect{100, 50, 200, 40}, 1000, 200, {476, 93}},
      {"right would touch the edge: left instead", TourRect{500, 200, 164, 100}, 1000, 700, {324, 250}},
      {"right only just fits", TourRect{500, 200, 163, 100}, 1000, 700, {839, 250}},
      {"neither side: below", TourRect{200, 100, 600, 100}, 1000, 700, {500, 311}},
      {"below, near the left edge: clamped right", TourRect{-400, 100, 1000, 100}, 620, 700, {172, 311}},
      {"below, near the right edge: clamped left", TourRect{250, 100, 400, 100}, 600, 700, {428, 311}},
      {"below in a window 300 wide: the right edge wins", TourRect{0, 100, 300, 100}, 300, 700, {128, 311}},
      {"below would touch the bottom: above", TourRect{200, 300, 600, 194}, 1000, 700, {500, 189}},
      {"above would touch the top: centred", TourRect{200, 206, 600, 288}, 1000, 700, {500, 350}},
      {"nowhere: centred", TourRect{0, 0, 1000, 700}, 1000, 700, {500, 350}},
  };
  // The cases come in pairs around a limit. With a width of 163 the card ends at 839 + 160 = 999,
  // inside 1000, and stays on the right; with 164 it would end at exactly 1000, which counts as
  // touching, so it goes left to 500 - 16 - 160 = 324.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TourPoint got = Tour::cardPosition(c.cutOut, c.width, c.height);
    EXPECT_DOUBLE_EQ(got.x, c.centre.x);
    EXPECT_DOUBLE_EQ(got.y, c.centre.y);
  }
}

}  // namespace

}  // namespace tour_tests
