/*
 * Gives code that takes a Timers a clock that stands still until a test calls advance, so delays
 * pass without waiting. Each start queues an entry on the shared Clock and returns a handle;
 * destroying the handle clears the entry's live flag, and advance passes over such entries.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "Base/Timers.hpp"

namespace orvik::test {

// Timers on a clock that only moves when the test says so.
class FakeTimers final : public Timers {
 public:
  struct Clock {
    std::chrono::milliseconds now{0};
    struct Pending {
      std::chrono::milliseconds due;
      std::function<void()> action;
      std::shared_ptr<bool> live;
    };
    std::vector<Pending> pending;

    // Moves the clock on, firing what falls due in order of due time.
    void advance(std::chrono::milliseconds by) {
      const auto end = now + by;
      while (true) {
        // Dead entries sort after live ones, so a dead one in front means nothing is left to fire.
        auto next = std::min_element(pending.begin(), pending.end(), [](const auto& a, const auto& b) {
          return !*a.live ? false : (!*b.live ? true : a.due < b.due);
        });
        if (next == pending.end() || !*next->live || next->due > end) break;
        now = next->due;
        // Moved out before the call, as the action may start a timer and reallocate pending, which
        // would invalidate next. A 10 ms timer that restarts itself fires at 10 and 20 during
        // advance(25).
        auto action = std::move(next->action);
        *next->live = false;
        action();
      }
      now = end;
      std::erase_if(pending, [](const auto& p) { return !*p.live; });
    }
  };

  explicit FakeTimers(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

  std::unique_ptr<TimerHandle> start(std::chrono::milliseconds delay, std::function<void()> action) override {
    auto live = std::make_shared<bool>(true);
    clock_->pending.push_back({clock_->now + delay, std::move(action), live});
    return std::make_unique<Handle>(live);
  }

 private:
  struct Handle final : TimerHandle {
    explicit Handle(std::shared_ptr<bool> live) : live_(std::move(live)) {}
    ~Handle() override { *live_ = false; }
    std::shared_ptr<bool> live_;
  };

  std::shared_ptr<Clock> clock_;
};

}  // namespace orvik::test
