#pragma once

#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Base/BackgroundJob.hpp"

namespace orvik {

// The one writer of a store that saves its whole state: each snapshot handed in is written on the thread
// pool, one write at a time, and a snapshot handed in while a write runs waits in the one pending place,
// replacing any older snapshot waiting there. So the last snapshot handed in is always the last written,
// and quick changes cost one write each at most. Main thread only.
template <class Snapshot>
class SnapshotWriter {
 public:
  // Writes one snapshot; runs on the thread pool and throws its failure.
  using Write = std::function<void(const Snapshot&)>;
  // Told of each failed write, on the main thread, while the writer exists.
  using Failed = std::function<void(const JobError&)>;
  // Nothing when the snapshot (or a newer one that replaced it before its turn) was written, else the error.
  using Outcome = std::optional<JobError>;

  SnapshotWriter(Write write, Failed failed) : state_(std::make_shared<State>()) {
    state_->write = std::move(write);
    state_->failed = std::move(failed);
  }
  SnapshotWriter(const SnapshotWriter&) = delete;
  SnapshotWriter& operator=(const SnapshotWriter&) = delete;
  // A write under way finishes, with what waits behind it; failures are no longer told.
  ~SnapshotWriter() { state_->failed = nullptr; }

  // Queues `snapshot` as described above; the future gives its outcome.
  QFuture<Outcome> write(Snapshot snapshot) {
    state_->pending = std::move(snapshot);
    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    QFuture<Outcome> future = promise->future();
    state_->waiting.push_back(std::move(promise));
    if (!state_->running) {
      state_->running = true;
      drain(state_);
    }
    return future;
  }

  // Whether no write runs or waits.
  bool isIdle() const noexcept { return !state_->running; }

 private:
  struct State {
    Write write;
    Failed failed;
    bool running = false;
    std::optional<Snapshot> pending;
    std::vector<std::shared_ptr<QPromise<Outcome>>> waiting;  // the promises the pending snapshot answers
  };

  static QCoro::Task<> drain(std::shared_ptr<State> state) {
    while (state->pending) {
      Snapshot snapshot = std::move(*state->pending);
      state->pending.reset();
      auto answering = std::move(state->waiting);
      state->waiting.clear();
      auto writing = onPool([write = state->write, snapshot = std::move(snapshot)] { write(snapshot); });
      const auto written = co_await writing;
      Outcome outcome;
      if (!written) outcome = written.error();
      if (outcome && state->failed) state->failed(*outcome);
      for (const auto& promise : answering) {
        promise->addResult(outcome);
        promise->finish();
      }
    }
    state->running = false;
  }

  std::shared_ptr<State> state_;
};

}  // namespace orvik
