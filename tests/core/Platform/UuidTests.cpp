/*
 * Pins down how identifiers compare, print, parse and are drawn at random. The ordering test
 * builds byte arrays directly and takes the standard library's lexicographical comparison as the
 * reference, while the other tests go through the text form, which is read in either case but
 * written in upper case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <random>
#include <set>

#include "Platform/Uuid.hpp"

namespace uuid_tests {

using sundrelane::Uuid;

// Identifiers order as their bytes do, compared one by one as unsigned numbers; the pairs share ever longer
// beginnings and differ in bytes on either side of 0x80.
TEST(Uuid, OrdersAsItsBytesCompareOneByOne) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 2000; ++round) {
    Uuid a, b;
    for (auto& value : a.bytes) value = static_cast<std::uint8_t>(byte(random));
    b = a;
    // The byte at this index is redrawn and may come out the same, so the common beginning is at
    // least this long. At 16 neither redraw below runs and b stays a copy of a.
    const std::size_t shared = static_cast<std::size_t>(round % 17);  // 16: equal
    if (shared < 16) b.bytes[shared] = static_cast<std::uint8_t>(byte(random));
    for (std::size_t i = shared + 1; i < 16; ++i) b.bytes[i] = static_cast<std::uint8_t>(byte(random));
    const std::strong_ordering bytewise = std::lexicographical_compare_three_way(
        a.bytes.begin(), a.bytes.end(), b.bytes.begin(), b.bytes.end());
    EXPECT_EQ(a <=> b, bytewise) << a.string() << " " << b.string();
    // Comparing 0 with an ordering reverses it, so less becomes greater and equal stays equal.
    EXPECT_EQ(b <=> a, 0 <=> bytewise) << a.string() << " " << b.string();
    EXPECT_EQ(a < b, bytewise < 0);
  }
}

TEST(Uuid, RandomIdentifiersAreVersionFourUpperCaseAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string text = Uuid::random().string();
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[14], '4') << text;
    // The first digit of the fourth group holds the variant, whose top bits are 10, which leaves
    // only 8, 9, A or B.
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
    EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(Uuid, ParsesEitherCaseAndWritesUpperCase) {
  const auto id = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(Uuid::parse(id->string()), id);
}

TEST(Uuid, RefusesMalformedText) {
  // The texts with a G and with an underscore have the right length of 36, so only a look at each
  // character can refuse them.
  const char* bad[] = {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                       "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                       "E621E1F8_C36C-495A-93FC-0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5}"};
  for (const char* text : bad) EXPECT_FALSE(Uuid::parse(text).has_value()) << text;
}

}  // namespace uuid_tests
