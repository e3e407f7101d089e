/*
 * Checks moving a selection through a list by a signed number of items: the step stops at either
 * end, and a missing or unlisted current item enters at the first item for zero or forward steps
 * and at the last for backward ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Library/ListNavigation.hpp"

namespace list_navigation_tests {

using namespace sundrelane;

TEST(ListNavigation, StepsWithoutWrappingAround) {
  const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
  const struct {
    const char* name;
    std::optional<std::string> current;
    // The extreme values guard against overflow: from "c" at index 2, adding the largest int64
    // does not fit, so the step has to be limited before it is added.
    std::int64_t by;
    std::optional<std::string> expected;
  } cases[] = {
      {"third plus one", "c", 1, "d"},
      {"last plus one stays last", "e", 1, "e"},
      {"first minus one stays first", "a", -1, "a"},
      {"first plus ten gives the last", "a", 10, "e"},
      {"zero keeps the item", "c", 0, "c"},
      {"last minus four gives the first", "e", -4, "a"},
      {"huge steps", "c", std::numeric_limits<std::int64_t>::max(), "e"},
      {"huge steps back", "c", std::numeric_limits<std::int64_t>::min(), "a"},
      {"no current item, forward", std::nullopt, 1, "a"},
      {"no current item, backward", std::nullopt, -1, "e"},
      {"no current item, zero", std::nullopt, 0, "a"},
      {"item no longer listed, forward", "z", 1, "a"},
      {"item no longer listed, backward", "z", -3, "e"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ListNavigation::step(c.current, five, c.by), c.expected) << c.name;
  }
}

TEST(ListNavigation, EmptyListSelectsNothing) {
  const std::vector<int> empty;
  EXPECT_EQ(ListNavigation::step(std::optional<int>(3), empty, 1), std::nullopt);
  EXPECT_EQ(ListNavigation::step(std::optional<int>(), empty, -1), std::nullopt);
}

TEST(ListNavigation, UsesTheFirstOccurrenceOfTheCurrentItem) {
  const std::vector<int> repeated = {7, 8, 7, 9};
  // 7 stands at indices 0 and 2; counting from the first gives 8, from the second it would be 9.
  EXPECT_EQ(ListNavigation::step(std::optional<int>(7), repeated, 1), 8);
}

}  // namespace list_navigation_tests
