// The to-do list's cost: applying a review of 20 to-dos to a list of 5,000 (in memory, each insertion
// handing its snapshot to the list's writer), and writing the sealed list of 5,000 to disk.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <string>

#include "Calendar/CalendarState.hpp"
#include "Calendar/TodoStore.hpp"
#include "support/TempDir.hpp"

using namespace orvik;
using namespace sundrelane;

namespace {

constexpr int kTodos = 5000;

std::vector<TodoItem> list() {
  std::vector<TodoItem> out;
  out.reserve(kTodos);
  for (int i = 0; i < kTodos; ++i) {
    TodoItem item = TodoItem::make("Follow up on item number " + std::to_string(i) + " with the team", "Planning chat",
                                   Uuid::random(), i % 4 == 0 ? std::optional<std::string>("Vesna") : std::nullopt,
                                   currentDate());
    item.done = i % 3 == 0;
    out.push_back(std::move(item));
  }
  return out;
}

TodoReview review() {
  TodoReview r{Uuid::random(), "Planning chat", Uuid::random(), {}};
  for (int i = 0; i < 20; ++i)
    r.items.push_back({"  Send the figures for part " + std::to_string(i) + " ", i % 2 ? std::optional<std::string>(" Ana ") : std::nullopt});
  return r;
}

void waitForWrites(const orvik::CalendarState& model) {
  while (model.isWritingTodos()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Applying the review in memory; the writes it starts are awaited outside the timing.
void BM_ApplyReviewOf20To5000(benchmark::State& state) {
  test::TempDir dir;
  AppContext context;
  context.settings = std::make_shared<SettingsStore>(dir / "settings.json");
  orvik::CalendarState model(std::move(context));
  model.setTodoStore(std::make_shared<TodoStore>(dir / "data", SecretBox(SecretBox::generateKey())));
  const std::vector<TodoItem> start = list();
  const TodoReview r = review();
  for (auto _ : state) {
    state.PauseTiming();
    model.setTodos(start);
    state.ResumeTiming();
    model.applyTodoReview(r, r.items);
    state.PauseTiming();
    waitForWrites(model);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ApplyReviewOf20To5000)->Unit(benchmark::kMillisecond);

// One sealed write of the whole list, as the writer makes it.
void BM_SaveListOf5000(benchmark::State& state) {
  test::TempDir dir;
  TodoStore store(dir / "data", SecretBox(SecretBox::generateKey()));
  const std::vector<TodoItem> items = list();
  for (auto _ : state) store.save(items);
  state.counters["items"] = kTodos;
}
BENCHMARK(BM_SaveListOf5000)->Unit(benchmark::kMillisecond);

}  // namespace
