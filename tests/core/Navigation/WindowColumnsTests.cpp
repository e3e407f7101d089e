/*
 * Checks the arithmetic of the two side columns: dragging clamps a new width, and fitting shrinks
 * the wished widths when the page needs the room.
 */
#include <gtest/gtest.h>

#include "Navigation/WindowColumns.hpp"

namespace window_columns_tests {

using namespace sundrelane;
using namespace sundrelane::WindowColumns;

namespace {

TEST(WindowColumns, ADragFollowsThePointerFromItsStartAndIsClampedOnTheWayOut) {
  struct Case {
    double start, translation;
    bool growsRight;
    Range range;
    double expected;
  };
  // The movement is added or subtracted before clamping: 400 + 100 stops at 420, while 316 -
  // (-100) gives 416.
  const Case cases[] = {
      {400, 100, true, sidebar, 420},    // past the top
      {400, 10, true, sidebar, 410},     // back to 10 right of the start
      {252, -80, true, sidebar, 200},    // past the bottom
      {300, 20.25, true, sidebar, 320.25},
      {316, -100, false, panel, 416},    // the panel widens to the left
      {316, 100, false, panel, 260},     // and never narrows below its bottom
      {316, 0, false, panel, 316},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(dragged(c.start, c.translation, c.growsRight, c.range), c.expected) << c.start << " " << c.translation;
}

TEST(WindowColumns, ColumnsKeepTheirWidthsWhileThePageHasRoom) {
  EXPECT_EQ(fitted(1200, 252.0, 316.0), (Drawn{252, 316}));
  // The exact limit: at 930 nothing shrinks yet.
  EXPECT_EQ(fitted(252 + 316 + 2 + 360, 252.0, 316.0), (Drawn{252, 316}));
  EXPECT_EQ(fitted(900, std::nullopt, 316.0), (Drawn{0, 316}));
  EXPECT_EQ(fitted(900, std::nullopt, std::nullopt), (Drawn{0, 0}));
}

TEST(WindowColumns, ANarrowWindowShrinksBothColumnsInProportionToLeaveThePage) {
  // 900 - 360 - 2 leaves 538 for a wished 980, so both columns scale by about 0.549.
  const Drawn drawn = fitted(900, 420.0, 560.0);
  EXPECT_NEAR(drawn.sidebar + drawn.panel, 900 - 360 - 2, 1e-9);
  EXPECT_NEAR(drawn.sidebar / drawn.panel, 420.0 / 560.0, 1e-9);
  // Narrower than the page's 360, so the columns get zero, not a negative width.
  EXPECT_EQ(fitted(300, 252.0, 316.0), (Drawn{0, 0}));
}

}  // namespace

}  // namespace window_columns_tests
