/*
 * Runs the callback from a single-shot timer, or from flushNow, which stops that timer first so
 * that one wait cannot flush twice.
 */
#include "Chat/FrameCoalescer.hpp"

namespace orvik {

FrameCoalescer::FrameCoalescer(std::function<void()> flush) : flush_(std::move(flush)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(frameMilliseconds);
  QObject::connect(&timer_, &QTimer::timeout, [this] { flush_(); });
}

void FrameCoalescer::touch() {
  if (!timer_.isActive()) timer_.start();
}

void FrameCoalescer::flushNow() {
  if (!timer_.isActive()) return;
  timer_.stop();
  flush_();
}

}  // namespace orvik
