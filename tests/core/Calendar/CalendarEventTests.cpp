/*
 * Checks the stored form of calendar events, the names of their repeat rules, the ids of their
 * occurrences and the test for a proposed event that the calendar already holds. Events are
 * written to JSON and read back through Json::decode, which throws JsonError on bad input. The
 * strict-reading cases each start from the valid object of storedEvent and break one thing in it.
 * Times are counted from one fixed UTC instant, so the written dates can be compared letter by
 * letter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Calendar/CalendarEvent.hpp"
#include "Calendar/ProposedEvent.hpp"
#include "Platform/Json.hpp"
#include "support/TestDates.hpp"

namespace calendar_event_tests {

using namespace sundrelane;
using nlohmann::json;
using orvik::test::at;
using orvik::test::k2026_03_01_093000;

namespace {

// Returns a new object on each call, so a case can spoil its copy without touching the others. The
// id is in lower case and repeatUntil is left out on purpose: the reading test checks what becomes
// of both.
json storedEvent() {
  return json::parse(R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","title":"Dentist","start":"2026-03-01T09:30:00Z",
    "end":"2026-03-01T10:00:00Z","allDay":false,"location":"","notes":"","repeatRule":"weekly"})");
}

}  // namespace

TEST(EventRepeat, RawValuesTitlesAndOrder) {
  // The first of each pair is the text written to JSON under repeatRule, so renaming one would
  // make stored events unreadable. The second is only for display. The order of the list is fixed
  // as well.
  const std::vector<std::pair<std::string, std::string>> expected{{"none", "Does not repeat"},
                                                                  {"daily", "Every day"},
                                                                  {"weekly", "Every week"},
                                                                  {"monthly", "Every month"},
                                                                  {"yearly", "Every year"}};
  // The loop indexes both lists with one counter, so their sizes must agree first.
  ASSERT_EQ(allEventRepeats.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(rawValue(allEventRepeats[i]), expected[i].first);
    EXPECT_EQ(title(allEventRepeats[i]), expected[i].second);
    EXPECT_EQ(eventRepeatFromRawValue(expected[i].first), allEventRepeats[i]);
  }
  // Reading a rule is exact: another case, a leading blank or an empty text gives no rule instead
  // of falling back to none.
  for (const char* other : {"Daily", "WEEKLY", "", "fortnightly", " none"})
    EXPECT_EQ(eventRepeatFromRawValue(other), std::nullopt) << other;
}

TEST(CalendarEvent, MakeGivesAFreshIdAndEmptyDetails) {
  // Both events get the same arguments, so nothing but the id can make them differ.
  const CalendarEvent a = CalendarEvent::make("Call", at(k2026_03_01_093000), at(k2026_03_01_093000 + 600), true);
  const CalendarEvent b = CalendarEvent::make("Call", at(k2026_03_01_093000), at(k2026_03_01_093000 + 600), true);
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(a, b) << "events that differ only in id are unequal";
  EXPECT_EQ(a.location, "");
  EXPECT_EQ(a.notes, "");
  EXPECT_EQ(a.repeatRule, EventRepeat::none);
  EXPECT_EQ(a.repeatUntil, std::nullopt);
  EXPECT_TRUE(a.allDay);

  // A copy keeps the id and is equal until a field changes, which shows that equality looks beyond
  // the id.
  CalendarEvent c = a;
  EXPECT_EQ(c, a);
  c.notes = "bring forms";
  EXPECT_NE(c, a);
}

TEST(CalendarEvent, JsonRoundTripKeepsWholeSecondsAndLeavesOutAnAbsentEnd) {
  // The start carries a fraction of a second that the written date has no room for. The event read
  // back therefore equals the original only after its start is cut to the whole second, as in
  // expected below.
  CalendarEvent event = CalendarEvent::make("Standup", at(k2026_03_01_093000, 500), at(k2026_03_01_093000 + 900), false);
  event.location = "Room 2";
  event.notes = "agenda";
  event.repeatRule = EventRepeat::daily;
  const json written = event;
  EXPECT_FALSE(written.contains("repeatUntil"));
  EXPECT_EQ(written.at("id"), event.id.string());
  EXPECT_EQ(written.at("start"), "2026-03-01T09:30:00Z");
  EXPECT_EQ(written.at("repeatRule"), "daily");

  CalendarEvent expected = event;
  expected.start = at(k2026_03_01_093000);
  EXPECT_EQ(Json::decode<CalendarEvent>(written), expected);

  // Thirty days after 1 March is 31 March at the same UTC time. Once set, the end of the series is
  // written and survives the round trip.
  event.repeatUntil = at(k2026_03_01_093000 + 86400 * 30);
  EXPECT_EQ(json(event).at("repeatUntil"), "2026-03-31T09:30:00Z");
  expected.repeatUntil = event.repeatUntil;
  EXPECT_EQ(Json::decode<CalendarEvent>(json(event)), expected);
}

TEST(CalendarEvent, ReadingIsStrictExceptForTheEndOfSeries) {
  const CalendarEvent read = Json::decode<CalendarEvent>(storedEvent());
  // The id comes back in upper case although it was stored in lower case, so ids can be compared
  // as text whatever case they were saved in.
  EXPECT_EQ(read.id.string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(read.repeatRule, EventRepeat::weekly);
  EXPECT_EQ(read.repeatUntil, std::nullopt);

  json withNull = storedEvent();
  withNull["repeatUntil"] = nullptr;
  withNull["colour"] = "red";
  EXPECT_EQ(Json::decode<CalendarEvent>(withNull), read) << "null is absent and unknown keys are ignored";

  struct Case {
    std::string name;
    std::function<void(json&)> spoil;
  };
  // Empty notes and location are valid, as storedEvent shows, but leaving out their keys is an
  // error. repeatUntil may be absent or null, yet a value that is present must still be a proper
  // date, so "soon" fails.
  const std::vector<Case> cases{
      {"no notes", [](json& j) { j.erase("notes"); }},
      {"no location", [](json& j) { j.erase("location"); }},
      {"no repeat rule", [](json& j) { j.erase("repeatRule"); }},
      {"capitalised rule", [](json& j) { j["repeatRule"] = "Weekly"; }},
      {"misspelt rule", [](json& j) { j["repeatRule"] = "weekley"; }},
      {"date with a fraction", [](json& j) { j["start"] = "2026-03-01T09:30:00.5Z"; }},
      {"bad end of series", [](json& j) { j["repeatUntil"] = "soon"; }},
      {"allDay as text", [](json& j) { j["allDay"] = "false"; }},
      {"bad id", [](json& j) { j["id"] = "E621E1F8"; }},
  };
  for (const Case& c : cases) {
    json spoilt = storedEvent();
    c.spoil(spoilt);
    EXPECT_THROW(Json::decode<CalendarEvent>(spoilt), JsonError) << c.name;
  }
  // The first element is valid and the second is an empty object; the call throws instead of
  // returning the one good event.
  EXPECT_THROW(Json::decode<std::vector<CalendarEvent>>(json::array({storedEvent(), json::object()})), JsonError)
      << "one bad event fails the list";
}

TEST(EventOccurrence, IdTruncatesSecondsTowardZero) {
  CalendarEvent event = Json::decode<CalendarEvent>(storedEvent());
  const std::string prefix = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F-";
  // The id is the event's id, a hyphen and the start in whole seconds. The second case starts just
  // before second -1, where rounding down would give -2 but truncation gives -1.
  EXPECT_EQ((EventOccurrence{event, at(1, 900), at(2)}).id(), prefix + "1");
  EXPECT_EQ((EventOccurrence{event, at(-1, -500), at(0)}).id(), prefix + "-1");
  EXPECT_EQ((EventOccurrence{event, at(k2026_03_01_093000), at(0)}).id(), prefix + "1772357400");

  // The end is not part of the id, but equality does compare it: ends of 20 and 21 make two
  // different occurrences.
  const EventOccurrence a{event, at(10), at(20)};
  EXPECT_EQ(a, (EventOccurrence{event, at(10), at(20)}));
  EXPECT_NE(a, (EventOccurrence{event, at(10), at(21)}));
  // The occurrence holds its own copy of the event, so the new title shows up only in the
  // occurrence built afterwards.
  event.title = "Other";
  EXPECT_NE(a, (EventOccurrence{event, at(10), at(20)}));
}

TEST(ProposedEvent, IsAlreadyInTheCalendarWithTheSameStartAndTitleButForCaseAccentsAndBlanks) {
  const Date nine = at(k2026_03_01_093000);
  const std::vector<CalendarEvent> calendar{CalendarEvent::make("Café with Ana", nine, nine + std::chrono::hours(1), false)};
  struct Case {
    const char* title;
    Date start;
    bool already;
  };
  // Outer blanks, case and accents are ignored, so "  CAFE WITH ANA\n" matches. The start must be
  // equal, and the title must match in full: "Anna" is not "Ana", and an empty title matches
  // nothing here.
  const Case cases[] = {
      {"Café with Ana", nine, true},
      {"  CAFE WITH ANA\n", nine, true},
      {"Café with Ana", nine + std::chrono::minutes(30), false},  // another time
      {"Café with Anna", nine, false},
      {"", nine, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isAlreadyIn(ProposedEvent{c.title, c.start, c.start + std::chrono::hours(1), false}, calendar), c.already)
        << c.title;
  EXPECT_FALSE(isAlreadyIn(ProposedEvent{"Café with Ana", nine, nine, false}, {}));
}

}  // namespace calendar_event_tests
