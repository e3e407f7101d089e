// The calendar's heaviest reads: one month page of the full calendar over 100, 1,000 and 5,000 events that
// all repeat daily since ten years ago (the grid, then every occurrence across its 42 days), and the
// move-to-calendar test of one 2,000-word message against 1,000 open to-dos.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "BenchText.hpp"
#include "Calendar/CalendarActions.hpp"
#include "Calendar/CalendarMath.hpp"

namespace {

using namespace sundrelane;
using namespace std::chrono_literals;

const LocalCalendar& calendar() {
  static const LocalCalendar berlin("Europe/Berlin", "de_DE");
  return berlin;
}

// 1 March 2026 09:30 UTC, a month with a daylight-saving change in Berlin.
constexpr Date kMarch2026{std::chrono::seconds{1772357400}};

void MonthPageOfDailySeries(benchmark::State& state) {
  std::vector<CalendarEvent> events;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> minutes(0, 24 * 60 - 1);
  for (int i = 0; i < state.range(0); ++i) {
    const Date start = kMarch2026 - 24h * 3652 + std::chrono::minutes{minutes(random)};
    CalendarEvent event = CalendarEvent::make(bench_text::sentence(random, 20), start, start + 1h, false);
    event.repeatRule = EventRepeat::daily;
    events.push_back(std::move(event));
  }
  std::size_t shown = 0;
  for (auto _ : state) {
    const std::vector<Date> grid = CalendarMath::monthGrid(kMarch2026, calendar());
    const auto occurrences =
        CalendarMath::occurrences(events, grid.front(), *calendar().startOfNextDay(grid.back()), calendar());
    shown = occurrences.size();
    benchmark::DoNotOptimize(occurrences.data());
  }
  state.counters["occurrences"] = double(shown);
}

void TodoToMoveAgainstALongMessage(benchmark::State& state) {
  std::mt19937 random(11);
  std::vector<TodoItem> todos;
  for (int i = 0; i < 1000; ++i)
    todos.push_back(TodoItem::make(bench_text::sentence(random, 30) + " " + std::to_string(i), std::nullopt,
                                   std::nullopt, std::nullopt, Date{}));
  std::string message = "please put this on the calendar: ";
  for (int words = 0; words < 2000; ++words) message += std::string(bench_text::kWords[random() % 24]) + " ";
  for (auto _ : state) benchmark::DoNotOptimize(CalendarActions::todoToMove(message, todos));
}

}  // namespace

BENCHMARK(MonthPageOfDailySeries)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(TodoToMoveAgainstALongMessage)->Unit(benchmark::kMillisecond);
