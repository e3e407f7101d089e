// The full calendar's redraw over 5,000 events, 500 of them daily series begun years ago: the page's view
// laid out again after an event changed (one expansion of the grid's 42 days, the cells with their lines
// and "+N more", the selected day's rows), and after a move to the next month.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "Calendar/CalendarState.hpp"
#include "Calendar/CalendarView.hpp"
#include "support/TempDir.hpp"

using namespace orvik;
using namespace sundrelane;

namespace {

std::vector<CalendarEvent> calendarOf5000(const LocalCalendar& calendar) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> day(-730, 730), hour(7, 20), length(1, 3);
  LocalCalendar::Cursor cursor(calendar);
  const LocalDay today = cursor.localDay(currentDate());
  std::vector<CalendarEvent> out;
  for (int i = 0; i < 5000; ++i) {
    const bool series = i % 10 == 0;
    const Date start = *cursor.wallTime(today.year, today.month, today.day + (series ? -3000 + day(random) : day(random)),
                                        hour(random), 0);
    CalendarEvent event = CalendarEvent::make("Meeting " + std::to_string(i), start,
                                              start + std::chrono::hours{length(random)}, i % 37 == 0);
    if (series) event.repeatRule = EventRepeat::daily;
    event.location = i % 3 ? "" : "Room 4";
    out.push_back(std::move(event));
  }
  return out;
}

AppContext contextIn(const test::TempDir& dir) {
  AppContext context;
  context.settings = std::make_shared<SettingsStore>(dir / "settings.json");
  return context;
}

// The full page over the 5,000 events, laid out once.
struct FullPage {
  test::TempDir dir;
  orvik::CalendarState model{contextIn(dir)};
  std::vector<CalendarEvent> events = calendarOf5000(model.appCalendar());
  CalendarView view;

  FullPage() {
    model.setCalendarEvents(events);
    view.setFullPage(true);
    view.setModel(&model);
  }
};

void BM_CalendarPageRedrawAfterAnEdit(benchmark::State& state) {
  FullPage page;
  for (auto _ : state) {
    // Each edit gives a new list, which the page lays out afresh.
    page.events[1].title = page.events[1].title == "A" ? "B" : "A";
    page.model.setCalendarEvents(page.events);
  }
  state.counters["occurrences"] = double(page.model.shownMonth()->occurrences.size());
}
BENCHMARK(BM_CalendarPageRedrawAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_CalendarPageNextMonth(benchmark::State& state) {
  FullPage page;
  int step = 1;
  for (auto _ : state) {
    page.view.shift(step);
    step = -step;
  }
}
BENCHMARK(BM_CalendarPageNextMonth)->Unit(benchmark::kMillisecond);

// A change of the selected day alone redraws from the page already laid out.
void BM_CalendarPageSelectADay(benchmark::State& state) {
  FullPage page;
  int cell = 0;
  for (auto _ : state) page.view.select(cell++ % 42);
}
BENCHMARK(BM_CalendarPageSelectADay)->Unit(benchmark::kMillisecond);

}  // namespace
