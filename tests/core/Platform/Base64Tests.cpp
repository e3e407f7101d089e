/*
 * Checks Base64 text in both directions against the RFC 4648 vectors and all 256 byte values, and
 * holds decoding to the strict, padded standard alphabet.
 */
#include <gtest/gtest.h>

#include "Platform/Base64.hpp"

namespace base64_tests {

using namespace sundrelane;

TEST(Base64, MatchesTheRfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64::encode(bytesOf(plain)), encoded);
    const auto decoded = Base64::decode(encoded);
    ASSERT_TRUE(decoded.has_value()) << encoded;
    EXPECT_EQ(stringOf(*decoded), plain);
  }
}

TEST(Base64, RoundTripsEveryByteValue) {
  Bytes all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  EXPECT_EQ(Base64::decode(Base64::encode(all)), all);
}

TEST(Base64, RefusesWhiteSpaceAndMalformedInput) {
  // `Zh==` and `Zm9=` have good lengths and padding but leave non-zero bits unused: `h` is 33,
  // 100001 in binary, and only its top two bits belong to the byte.
  const char* bad[] = {"Zm9v\n", " Zm9v", "Zm 9v", "Zm9", "Zm9v=", "Z===", "Zm=v", "Zm9v!A==", "Zh==",
                       "Zm9=", "-_8="};
  for (const char* text : bad) EXPECT_FALSE(Base64::decode(text).has_value()) << text;
}

}  // namespace base64_tests
