#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sundrelane {

// Helper threads kept for the life of their owner, so that work split over the cores again and again
// (every scan of a Library section) does not start and join threads each time. The threads are started
// on first use, as many as that use asks for (at most `maxHelpers`), and wait between uses.
//
// Not copyable. Any thread: a run asked for while another is in progress (from another thread, or from
// inside a job) runs its job on its caller alone.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned maxHelpers) noexcept : maxHelpers_(maxHelpers) {}
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Stops and joins the helpers. No run may be in progress.
  ~WorkerPool();

  // The program's pool, with a helper per core but one: the stores' scans and the word indexes share
  // its threads, so that opening a Library section starts none.
  static WorkerPool& shared();

  // Runs `job` on this thread and on `helpers` helper threads at once (fewer when no more can be
  // started, or above `maxHelpers`; none while another run is in progress), and returns when every run
  // has returned. `job` must not throw. Returns how many helpers took part.
  unsigned run(unsigned helpers, const std::function<void()>& job);

  // Runs `work(i)` for every i below `count`, the items taken one at a time by this thread and up to
  // `helpers` helpers. A failure stops the items not yet taken and is thrown here once every run returned
  // (the first one met, when several fail).
  void forEach(std::size_t count, unsigned helpers, const std::function<void(std::size_t)>& work);

 private:
  void serve(std::uint64_t seen);

  const unsigned maxHelpers_;
  std::vector<std::jthread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void()>* job_ = nullptr;
  std::uint64_t generation_ = 0;
  unsigned wanted_ = 0;    // helpers still to take up the current job
  unsigned running_ = 0;   // helpers inside the current job
  bool stopping_ = false;
};

}  // namespace sundrelane
