#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Calendar/TodoItem.hpp"
#include "Platform/Json.hpp"
#include "support/TestDates.hpp"

namespace todo_item_tests {

using namespace sundrelane;
using nlohmann::json;
using orvik::test::at;
using orvik::test::k2026_03_01_093000;

namespace {

// Holds just the four required keys, so a test can add or spoil a single key and know what caused
// the outcome.
json storedItem() {
  return json::parse(
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"Send the invoice","done":true,"createdAt":"2026-03-01T09:30:00Z"})");
}

}  // namespace

TEST(TodoItem, MakeGivesAFreshOpenItem) {
  const Uuid chat = Uuid::random();
  const TodoItem a = TodoItem::make("  Call Rosa ", "Bakery chat", chat, "Ned", at(k2026_03_01_093000));
  const TodoItem b = TodoItem::make("  Call Rosa ", "Bakery chat", chat, "Ned", at(k2026_03_01_093000));
  // Equal arguments still give different ids, and as the id takes part in equality the two items
  // are unequal.
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.text, "  Call Rosa ") << "nothing is trimmed";
  EXPECT_FALSE(a.done);
  EXPECT_EQ(a.source, "Bakery chat");
  EXPECT_EQ(a.conversationID, chat);
  EXPECT_EQ(a.assignee, "Ned");

  TodoItem later = a;
  later.createdAt = at(k2026_03_01_093000 + 1);
  EXPECT_NE(later, a) << "createdAt takes part in equality";
}

TEST(TodoItem, JsonRoundTripLeavesOutAbsentKeysAndDropsFractions) {
  const TodoItem item = TodoItem::make("Pay rent", std::nullopt, std::nullopt, std::nullopt, at(k2026_03_01_093000, 700));
  const json written = item;
  // The four are id, text, done and createdAt. The three absent optionals are not written at all;
  // as nulls they would bring the count to 7.
  EXPECT_EQ(written.size(), 4u);
  EXPECT_EQ(written.at("createdAt"), "2026-03-01T09:30:00Z");
  // The expected copy needs its time cut to the whole second, because equality looks at createdAt.
  TodoItem expected = item;
  expected.createdAt = at(k2026_03_01_093000);
  EXPECT_EQ(Json::decode<TodoItem>(written), expected);
  EXPECT_NE(Json::decode<TodoItem>(written), item) << "the fraction of a second is lost";

  TodoItem full = TodoItem::make("Ask Vera", "Mail", Uuid::random(), "Vera", at(k2026_03_01_093000));
  full.done = true;
  EXPECT_EQ(Json::decode<TodoItem>(json(full)), full);
}

TEST(TodoItem, ReadingRequiresTheFourCoreKeys) {
  const TodoItem read = Json::decode<TodoItem>(storedItem());
  EXPECT_TRUE(read.done);
  EXPECT_EQ(read.source, std::nullopt);
  EXPECT_EQ(read.conversationID, std::nullopt);
  EXPECT_EQ(read.assignee, std::nullopt);

  // Null in an optional key reads the same as a missing key, and an unknown key such as priority
  // is ignored.
  json withNulls = storedItem();
  withNulls["assignee"] = nullptr;
  withNulls["source"] = nullptr;
  withNulls["priority"] = 3;
  EXPECT_EQ(Json::decode<TodoItem>(withNulls), read);

  // Each entry makes one change to a fresh copy, so that change alone explains the error. Optional
  // keys may be absent or null but not of the wrong type, and a date with a fraction is refused
  // rather than rounded.
  const std::vector<std::pair<std::string, std::function<void(json&)>>> spoilers{
      {"no done", [](json& j) { j.erase("done"); }},
      {"no id", [](json& j) { j.erase("id"); }},
      {"no text", [](json& j) { j.erase("text"); }},
      {"no createdAt", [](json& j) { j.erase("createdAt"); }},
      {"fractional date", [](json& j) { j["createdAt"] = "2026-03-01T09:30:00.7Z"; }},
      {"bad conversation id", [](json& j) { j["conversationID"] = "chat"; }},
      {"assignee as number", [](json& j) { j["assignee"] = 1; }},
  };
  for (const auto& [name, spoil] : spoilers) {
    json spoilt = storedItem();
    spoil(spoilt);
    EXPECT_THROW(Json::decode<TodoItem>(spoilt), JsonError) << name;
  }
}

TEST(TodoItem, ThePersonFilterShowsEveryoneTheUsersOwnOrOneNameWhateverItsCase) {
  struct Case {
    std::optional<std::string> assignee;
    std::optional<std::string> filter;
    bool shown;
  };
  // No filter shows every item, and an empty filter only those without an assignee. A name has to
  // match the whole assignee apart from case, so a longer name that begins with it is not shown.
  const Case cases[] = {
      {std::nullopt, std::nullopt, true}, {"Rosa", std::nullopt, true},   {std::nullopt, "", true},
      {"Rosa", "", false},                {"rosa", "Rosa", true},         {"ROSA", "rosa", true},
      {std::nullopt, "Rosa", false},      {"Rosalind", "Rosa", false},
  };
  for (const Case& c : cases) {
    TodoItem item = TodoItem::make("Call", std::nullopt, std::nullopt, c.assignee, at(k2026_03_01_093000));
    EXPECT_EQ(passesFilter(item, c.filter), c.shown) << c.assignee.value_or("(me)") << " / " << c.filter.value_or("(all)");
  }
}

}  // namespace todo_item_tests
