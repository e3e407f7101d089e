#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace orvik {

// Gathers bursts of changes into at most one update per frame: the first `touch` after an update starts a
// frame-long wait, later touches inside it are folded in, and `flush` runs once when it ends. So the cost
// per streamed piece stays constant however fast the pieces come. Main thread only.
class FrameCoalescer {
 public:
  static constexpr int frameMilliseconds = 16;

  explicit FrameCoalescer(std::function<void()> flush);

  void touch();
  // Runs a waiting update now (when nothing waits, nothing happens).
  void flushNow();
  bool pending() const { return timer_.isActive(); }

 private:
  std::function<void()> flush_;
  QTimer timer_;
};

}  // namespace orvik
