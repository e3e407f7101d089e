/*
 * Checks which words DateFinder::first picks out of an English phrase and which moment it gives
 * them. Most tests fix the clock at one Wednesday morning, so expected dates are plain constants;
 * phrases go through a helper that turns the finder's range back into words and its date into
 * local text. Further tests cover UTF-16 ranges, very long runs of spaces and a daylight saving
 * gap. The last one scores the finder against a labelled file and demands a minimum precision and
 * recall.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Calendar/DateFinder.hpp"
#include "Platform/Text.hpp"
#include "support/LocalTimes.hpp"

namespace date_finder_tests {

using namespace sundrelane;
using orvik::test::localText;
using orvik::test::localTime;

namespace {

constexpr const char* kZone = "America/New_York";

// Wednesday 10 June 2026, 10:00 in New York.
Date now() { return localTime(kZone, 2026, 6, 10, 10, 0); }

struct Reading {
  std::string words;  // the matched words, "-" for none
  std::string when;   // local "yyyy-MM-dd HH:mm"
};

// Cuts the matched words out of a UTF-16 copy because the range counts UTF-16 units; cutting the
// UTF-8 bytes would slip after the first non-ASCII character. The date is printed in the
// calendar's own zone, not in kZone, so a London calendar yields London days. Without a match both
// fields are "-", which lets a table row expect "nothing found" like any other result.
Reading read(const std::string& text, const LocalCalendar& calendar, Date at = now()) {
  const auto found = DateFinder::first(text, at, calendar);
  if (!found) return {"-", "-"};
  const std::u16string utf16 = Text::toUTF16(text);
  return {Text::fromUTF16(utf16.substr(found->range.location, found->range.length)),
          localText(found->date, calendar.timeZoneID().c_str())};
}

struct Case {
  const char* text;
  const char* words;
  const char* when;
};

// Reads each phrase as of now(). The phrase is printed with a failure because the rows carry no
// other label.
void expectReadings(const std::vector<Case>& cases, const LocalCalendar& calendar) {
  for (const Case& c : cases) {
    const Reading got = read(c.text, calendar);
    EXPECT_EQ(got.words, c.words) << c.text;
    EXPECT_EQ(got.when, c.when) << c.text;
  }
}

}  // namespace

// A day without a time is set to noon, "tonight" to 21:00 and "EOD" to 17:00. A weekday counts
// from today, and "next" only rules out today itself: on Wednesday the 10th "next Wednesday" is
// the 17th, yet "next Friday" is the 12th. Short forms depend on their case, so "Sat" is a day
// while "sat" and "SAT" are not.
TEST(DateFinder, RelativeDaysAndWeekdays) {
  const LocalCalendar calendar(kZone, "en_US");
  expectReadings(
      {
          {"call today", "today", "2026-06-10 12:00"},
          {"Call Tomorrow", "Tomorrow", "2026-06-11 12:00"},
          {"call tmrw", "tmrw", "2026-06-11 12:00"},
          {"call the day after tomorrow", "the day after tomorrow", "2026-06-12 12:00"},
          {"dinner tonight", "tonight", "2026-06-10 21:00"},
          {"report Friday.", "Friday", "2026-06-12 12:00"},
          {"report on wednesday", "wednesday", "2026-06-10 12:00"},  // today counts
          {"report next Wednesday", "next Wednesday", "2026-06-17 12:00"},
          {"report next Friday", "next Friday", "2026-06-12 12:00"},
          {"report this coming Monday", "this coming Monday", "2026-06-15 12:00"},
          {"haircut Sat", "Sat", "2026-06-13 12:00"},
          {"meet Thurs.", "Thurs.", "2026-06-11 12:00"},
          {"sat down with Jo", "-", "-"},
          {"SAT practice", "-", "-"},
          {"Mondays are busy", "-", "-"},
          {"plan next week", "next week", "2026-06-14 12:00"},  // weeks start on Sunday in the US
          {"fix the roof next month", "next month", "2026-07-01 12:00"},
          {"clean up this weekend", "this weekend", "2026-06-13 12:00"},
          {"hike next weekend", "next weekend", "2026-06-20 12:00"},
          {"close books by the end of the month", "the end of the month", "2026-06-30 12:00"},
          {"follow up in 3 days", "in 3 days", "2026-06-13 12:00"},
          {"check back in two weeks", "in two weeks", "2026-06-24 12:00"},
          {"report EOD", "EOD", "2026-06-10 17:00"},
      },
      calendar);
  // Monday-first weeks move "next week".
  EXPECT_EQ(read("plan next week", LocalCalendar(kZone, "en_US", 2)).when, "2026-06-15 12:00");
}

// A date without a year takes its next occurrence, today included: June 20 stays in 2026, March 3
// moves to 2027, and Feb 29 waits for the leap year 2028. The same goes for a bare day of the
// month, so "the 1st" is 1 July. Rows expecting "-" hold lookalikes such as fractions, version
// numbers and invoice numbers, which must not turn into dates.
TEST(DateFinder, WrittenDates) {
  const LocalCalendar us(kZone, "en_US");
  expectReadings(
      {
          {"renew before March 3", "March 3", "2027-03-03 12:00"},  // already past this year
          {"renew before Mar. 3rd", "Mar. 3rd", "2027-03-03 12:00"},
          {"party on June 20", "June 20", "2026-06-20 12:00"},
          {"party on June 10", "June 10", "2026-06-10 12:00"},  // today
          {"party 20 June", "20 June", "2026-06-20 12:00"},
          {"party the 20th of June", "the 20th of June", "2026-06-20 12:00"},
          {"sign by June 30, 2027", "June 30, 2027", "2027-06-30 12:00"},
          {"leap day Feb 29", "Feb 29", "2028-02-29 12:00"},
          {"no such day February 30", "-", "-"},
          {"pay on the 1st", "the 1st", "2026-07-01 12:00"},
          {"pay before the 15th", "the 15th", "2026-06-15 12:00"},
          {"pay on the 31st", "the 31st", "2026-07-31 12:00"},  // June has no 31st
          {"the 3rd quarter", "-", "-"},
          {"dentist 3/14", "3/14", "2027-03-14 12:00"},
          {"dentist 6/30", "6/30", "2026-06-30 12:00"},
          {"dentist 14/3", "14/3", "2027-03-14 12:00"},  // 14 cannot be a month
          {"dentist 7/4/27", "7/4/27", "2027-07-04 12:00"},
          {"review 2026-07-15", "2026-07-15", "2026-07-15 12:00"},
          {"review 2026-07-15T08:45", "2026-07-15T08:45", "2026-07-15 08:45"},
          {"Friday, June 19", "Friday, June 19", "2026-06-19 12:00"},
          {"Fri 6/19", "Fri 6/19", "2026-06-19 12:00"},
          {"add 1/2 cup of milk", "-", "-"},
          {"24/7 support", "-", "-"},
          {"version 2.3.1", "-", "-"},
          {"invoice 2024-118", "-", "-"},
          {"May is coming", "-", "-"},
          {"3 apples", "-", "-"},
      },
      us);
  // Outside the US, numbers read day first.
  EXPECT_EQ(read("dentist 3/4", LocalCalendar("Europe/London", "en_GB")).when, "2027-04-03 12:00");
  // The same text as the London line above: month first gives 4 March, day first gives 3 April.
  EXPECT_EQ(read("dentist 3/4", us).when, "2027-03-04 12:00");
}

// A time without a day means its next occurrence after 10:00, so 3pm is today and 9am is tomorrow.
// A range yields its start: "2-3pm" borrows the pm and gives 14:00, but "11-1pm" starts at 11:00
// in the morning. A bare hour counts only beside a day: "tomorrow at 5" is 17:00, "meet at 5" is
// nothing. Midnight closes the named day, so "Friday midnight" is 00:00 on Saturday the 13th.
TEST(DateFinder, ClockTimesAndPartsOfTheDay) {
  const LocalCalendar calendar(kZone, "en_US");
  expectReadings(
      {
          {"call at 3pm", "3pm", "2026-06-10 15:00"},
          {"call at 9am", "9am", "2026-06-11 09:00"},  // passed today: tomorrow
          {"call at 9:30 a.m. tomorrow", "9:30 a.m. tomorrow", "2026-06-11 09:30"},
          {"call at 12am", "12am", "2026-06-11 00:00"},
          {"call at 12 PM", "12 PM", "2026-06-10 12:00"},
          {"call at 15:30", "15:30", "2026-06-10 15:30"},
          {"call at 3:15", "3:15", "2026-06-10 15:15"},  // a one-digit hour up to 6 is the afternoon
          {"call at 03:15", "03:15", "2026-06-11 03:15"},
          {"call at noon", "noon", "2026-06-10 12:00"},
          {"call at midnight", "midnight", "2026-06-11 00:00"},
          {"Friday midnight", "Friday midnight", "2026-06-13 00:00"},
          {"webinar 2-3pm", "2-3pm", "2026-06-10 14:00"},
          {"webinar 11-1pm", "11-1pm", "2026-06-10 11:00"},
          {"interview 10-11am Tuesday", "10-11am Tuesday", "2026-06-16 10:00"},
          {"call Dad at 4 o'clock", "4 o'clock", "2026-06-10 16:00"},
          {"tomorrow at 5", "tomorrow at 5", "2026-06-11 17:00"},
          {"tomorrow at 9", "tomorrow at 9", "2026-06-11 09:00"},
          {"tonight at 9", "tonight at 9", "2026-06-10 21:00"},
          {"at 9 tomorrow", "9 tomorrow", "2026-06-11 09:00"},
          {"meet at 5", "-", "-"},
          {"dinner at 10 Main St", "-", "-"},
          {"tomorrow morning", "tomorrow morning", "2026-06-11 09:00"},
          {"Friday afternoon", "Friday afternoon", "2026-06-12 15:00"},
          {"Friday in the evening", "Friday in the evening", "2026-06-12 19:00"},
          {"this afternoon", "this afternoon", "2026-06-10 15:00"},
          {"tomorrow morning at 7:30", "tomorrow morning at 7:30", "2026-06-11 07:30"},
          {"in the afternoon", "-", "-"},
          {"3pm on Friday", "3pm on Friday", "2026-06-12 15:00"},
          {"Friday @ 3pm", "Friday @ 3pm", "2026-06-12 15:00"},
          {"today by 5pm", "today by 5pm", "2026-06-10 17:00"},
          {"a 1:1 with Dana", "-", "-"},
          {"the 16:9 cut", "-", "-"},
          {"25:00", "-", "-"},
          {"call at ٣pm or ٣:٣٠", "-", "-"},  // other scripts' digits are not read as English times
      },
      calendar);
}

TEST(DateFinder, RangesCountUTF16UnitsAndTheFirstExpressionWins) {
  const LocalCalendar calendar(kZone, "en_US");
  const auto found = DateFinder::first("😀 café Friday, then Monday", now(), calendar);
  // Stops the test here on a miss, since reading through an empty optional below would be
  // undefined.
  ASSERT_TRUE(found);
  // Two units of emoji, a space, four of "café" and a space put "Friday" at 8; in UTF-8 bytes it
  // would start at 11. The outer parentheses keep the comma inside the braces from splitting the
  // macro's arguments.
  EXPECT_EQ(found->range, (Text::Range{8, 6}));  // the emoji is two units
  EXPECT_EQ(localText(found->date, kZone), "2026-06-12 12:00");
  EXPECT_FALSE(DateFinder::first("", now(), calendar));
}

// A word that starts a date followed by a long run of spaces, as a pasted to-do can hold: the finder reads
// the run like any other white space and never gives up on it.
TEST(DateFinder, LongRunsOfSpacesAreReadWithoutFailing) {
  const LocalCalendar calendar(kZone, "en_US");
  struct SpaceCase {
    const char* before;
    const char* after;
    const char* when;  // "-" for none
  };
  // The first seven rows never complete a date, so the finder has to cross the whole run of spaces
  // and still report nothing. The others finish the expression on the far side of the run.
  const SpaceCase cases[] = {
      {"9", "", "-"},
      {"the", "", "-"},
      {"march", "", "-"},
      {"next", "", "-"},
      {"this", "", "-"},
      {"day", "", "-"},
      {"9", "x", "-"},
      {"the", "day after tomorrow", "2026-06-12 12:00"},
      {"march", "3", "2027-03-03 12:00"},
      {"next", "Friday", "2026-06-12 12:00"},
      {"this", "weekend", "2026-06-13 12:00"},
      {"day", "after tomorrow", "2026-06-12 12:00"},
      {"3", "of March", "2027-03-03 12:00"},
  };
  for (const std::size_t spaces : {std::size_t(150'000), std::size_t(200'000), std::size_t(1'000'000)}) {
    for (const SpaceCase& c : cases) {
      const std::string text = std::string(c.before) + std::string(spaces, ' ') + c.after;
      // Declared before the assertion because the macro runs its statement in a block of its own,
      // and the result is needed afterwards.
      std::optional<DateFinder::Found> found;
      ASSERT_NO_THROW(found = DateFinder::first(text, now(), calendar)) << c.before << " / " << spaces;
      EXPECT_EQ(found ? localText(found->date, kZone) : "-", c.when) << c.before << " / " << spaces;
      if (found) {
        // The match must span the entire text, spaces included: "march", 150,000 spaces and "3"
        // make a range of 150,006 units from 0.
        EXPECT_EQ(found->range, (Text::Range{0, Text::utf16Length(text)})) << c.before << " / " << spaces;
      }
    }
  }
}

TEST(DateFinder, TimesFallInTheCalendarsZone) {
  const LocalCalendar berlin("Europe/Berlin", "en_GB");
  // 29 March 2026: 02:00 to 03:00 does not exist in Berlin.
  const Date saturday = localTime("Europe/Berlin", 2026, 3, 28, 10);
  // The wanted 02:30 lies in the skipped hour, and the expected result is 03:30, the same distance
  // past the jump.
  const auto found = DateFinder::first("backup tomorrow at 2:30am", saturday, berlin);
  ASSERT_TRUE(found);
  EXPECT_EQ(localText(found->date, "Europe/Berlin"), "2026-03-29 03:30");
  const auto evening = DateFinder::first("call at 9pm", saturday, berlin);
  ASSERT_TRUE(evening);
  // Read back in UTC to check the instant itself: 21:00 on the 28th is still winter time, one hour
  // ahead of UTC, hence 20:00.
  EXPECT_EQ(localText(evening->date, "UTC"), "2026-03-28 20:00");
}

// The finder against a labelled sample of to-do phrasings: an answer counts as right when it names the
// labelled words and moment (for a day, any time on it).
TEST(DateFinder, LabelledSampleReachesPrecisionAndRecall) {
  const LocalCalendar calendar(kZone, "en_US");
  std::ifstream file(std::string(ORVIK_FIXTURES_DIR) + "/calendar/todo-dates.tsv");
  ASSERT_TRUE(file) << "missing fixture";
  // Every scored line adds to phrases, those with a labelled date to labelled, those the finder
  // answers to found, and those answered correctly to right. So right can exceed neither found nor
  // labelled.
  int phrases = 0;
  int labelled = 0;
  int found = 0;
  int right = 0;
  std::string line;
  std::ostringstream misses;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string text, words, when;
    // Each line holds three tab-separated fields: the phrase, the expected words ("-" for no date)
    // and the expected moment.
    std::getline(fields, text, '\t');
    std::getline(fields, words, '\t');
    std::getline(fields, when, '\t');
    ++phrases;
    if (words != "-") ++labelled;
    const Reading got = read(text, calendar);
    // Silence costs recall when the phrase has a label; on an unlabelled phrase it is correct and
    // touches neither score.
    if (got.words == "-") {
      if (words != "-") misses << "  missed: " << text << "\n";
      continue;
    }
    ++found;
    // A label of ten characters is just a "yyyy-MM-dd" day, so the time is cut off the answer
    // before comparing: "2026-06-11 12:00" matches "2026-06-11".
    const bool sameMoment = when.size() == 10 ? got.when.substr(0, 10) == when : got.when == when;
    // An answer to an unlabelled phrase is wrong whatever its date and lowers precision; a wrong
    // answer to a labelled one lowers both scores.
    if (words != "-" && got.words == words && sameMoment) {
      ++right;
    } else {
      misses << "  wrong: " << text << " -> " << got.words << " at " << got.when << "\n";
    }
  }
  // Guards against a truncated fixture, where a handful of phrases could reach the thresholds by
  // luck.
  ASSERT_GE(phrases, 150);
  // With 100 answers, 110 labelled phrases and 90 right, precision is 0.90 and recall about 0.82,
  // so the recall check would fail. The zero checks avoid dividing by nothing and make such a run
  // fail too.
  const double precision = found == 0 ? 0 : double(right) / found;
  const double recall = labelled == 0 ? 0 : double(right) / labelled;
  // Printed on success as well, so a slow decline towards the limits can be seen before the test
  // fails.
  std::printf("date finder on %d phrases (%d with a date): precision %.3f, recall %.3f\n%s", phrases, labelled,
              precision, recall, misses.str().c_str());
  EXPECT_GE(precision, 0.85);
  EXPECT_GE(recall, 0.85);
}

}  // namespace date_finder_tests
