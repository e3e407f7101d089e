#include "Base/Timers.hpp"

#include <QTimer>

namespace orvik {
namespace {

class QtTimerHandle final : public TimerHandle {
 public:
  QtTimerHandle(std::chrono::milliseconds delay, std::function<void()> action) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [action = std::move(action)] { action(); });
    timer_.start(delay);
  }

 private:
  QTimer timer_;
};

class QtTimers final : public Timers {
 public:
  std::unique_ptr<TimerHandle> start(std::chrono::milliseconds delay, std::function<void()> action) override {
    return std::make_unique<QtTimerHandle>(delay, std::move(action));
  }
};

}  // namespace

std::unique_ptr<Timers> makeQtTimers() { return std::make_unique<QtTimers>(); }

}  // namespace orvik
