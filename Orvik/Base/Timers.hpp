#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace orvik {

// A started one-shot timer; destroying it cancels the timer if it has not fired yet.
class TimerHandle {
 public:
  virtual ~TimerHandle() = default;
};

// Where the app model's delayed work gets its timers: QTimer on the main thread in the app, a clock the
// test moves by hand in tests.
class Timers {
 public:
  virtual ~Timers() = default;
  // Calls `action` once, on the main thread, `delay` from now, unless the handle is destroyed first.
  virtual std::unique_ptr<TimerHandle> start(std::chrono::milliseconds delay, std::function<void()> action) = 0;
};

// QTimer-based timers of the running app. Main thread only.
std::unique_ptr<Timers> makeQtTimers();

}  // namespace orvik
