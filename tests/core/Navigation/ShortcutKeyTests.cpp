/*
 * Checks that a ShortcutKey survives the trip to JSON and back, and that decoding a wrong form
 * throws JsonError.
 */
#include <gtest/gtest.h>

#include "Navigation/ShortcutKey.hpp"
#include "Platform/Json.hpp"

namespace shortcut_key_tests {

using namespace sundrelane;

namespace {

TEST(ShortcutKey, RoundTripsThroughItsJsonForm) {
  const ShortcutKey key{16, 0x1800, "Meta+Alt+Y"};
  const auto json = nlohmann::json(key);
  // JSON has no hexadecimal numbers, so 0x1800 appears as 6144.
  EXPECT_EQ(json, nlohmann::json::parse(R"({"keyCode":16,"modifiers":6144,"display":"Meta+Alt+Y"})"));
  EXPECT_EQ(Json::decode<ShortcutKey>(json), key);
}

TEST(ShortcutKey, RefusesAFormWithoutEveryKeyOrOfAnotherKind) {
  // In order: a missing display, a key code given as text, a negative key code, and an array in
  // place of the object.
  for (const char* text : {R"({"keyCode":16,"modifiers":6144})", R"({"keyCode":"16","modifiers":6144,"display":"Y"})",
                           R"({"keyCode":-1,"modifiers":6144,"display":"Y"})", R"(["Y"])"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Json::decode<ShortcutKey>(nlohmann::json::parse(text)), JsonError);
  }
}

}  // namespace

}  // namespace shortcut_key_tests
