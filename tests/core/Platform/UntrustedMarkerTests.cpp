/*
 * Checks that a marker is a UUID's first twelve hex digits in upper case, dashes left out, and
 * that two markers made in a row differ.
 */
#include <gtest/gtest.h>

#include "Platform/UntrustedMarker.hpp"

namespace untrusted_marker_tests {

using namespace sundrelane;

TEST(UntrustedMarker, IsTheFirstTwelveHexDigitsWithoutDashes) {
  EXPECT_EQ(UntrustedMarker::from(*Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")), "E621E1F8C36C");
  const std::string fresh = UntrustedMarker::make();
  EXPECT_EQ(fresh.size(), UntrustedMarker::length);
  EXPECT_EQ(fresh.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(fresh, UntrustedMarker::make());
}

}  // namespace untrusted_marker_tests
