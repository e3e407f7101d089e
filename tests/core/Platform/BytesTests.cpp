/*
 * Checks that text survives conversion to bytes and back, embedded NUL included.
 */
#include <gtest/gtest.h>

#include "Platform/Bytes.hpp"

namespace bytes_tests {

TEST(Bytes, RoundTripsTextWithNulAndHighBytes) {
  const std::string text("a\0\xff", 3);
  EXPECT_EQ(sundrelane::stringOf(sundrelane::bytesOf(text)), text);
}

}  // namespace bytes_tests
