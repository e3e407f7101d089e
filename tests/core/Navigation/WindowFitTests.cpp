#include <gtest/gtest.h>

#include "Navigation/WindowFit.hpp"

namespace window_fit_tests {

using namespace sundrelane::WindowFit;

namespace {

TEST(WindowFit, OpensWithinTheScreensFreeAreaAndLetsTheBoundsGiveWay) {
  struct Case {
    const char* what;
    Size preferred, minimum, maximum, available;
    Fit expected;
  };
  const Case cases[] = {
      {"a large screen", {1100, 720}, {900, 580}, {}, {2560, 1400}, {{1100, 720}, {900, 580}, {}}},
      // 1440 x 900 at 1.5: 960 x 600 logical, less a 32-pixel panel.
      {"scaled 1.5", {1100, 720}, {900, 580}, {}, {960, 568}, {{960, 568}, {900, 568}, {}}},
      // The same screen at 2: even the minimum gives way.
      {"scaled 2", {1100, 720}, {900, 580}, {}, {720, 418}, {{720, 418}, {720, 418}, {}}},
      {"unknown screen", {1100, 720}, {900, 580}, {}, {0, 0}, {{1100, 720}, {900, 580}, {}}},
      // A window of one fixed width keeps it where it fits and narrows with the screen where not.
      {"fixed width fits", {960, 720}, {960, 400}, {960, 0}, {1920, 1050}, {{960, 720}, {960, 400}, {960, 0}}},
      {"fixed width scaled", {960, 720}, {960, 400}, {960, 0}, {720, 418}, {{720, 418}, {720, 400}, {720, 0}}},
      {"only the height short", {1100, 720}, {900, 580}, {}, {1600, 600}, {{1100, 600}, {900, 580}, {}}},
  };
  for (const Case& c : cases) {
    const Fit got = fit(c.preferred, c.minimum, c.maximum, c.available);
    EXPECT_EQ(got, c.expected) << c.what << ": " << got.size.width << "x" << got.size.height << " min "
                               << got.minimum.width << "x" << got.minimum.height;
  }
}

}  // namespace

}  // namespace window_fit_tests
