#include "Platform/WorkerPool.hpp"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace sundrelane {

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  threads_.clear();  // joins
}

WorkerPool& WorkerPool::shared() {
  // Never destroyed: a scan still running on another thread as the program ends keeps its pool.
  static WorkerPool* const pool = new WorkerPool(std::max(1u, std::thread::hardware_concurrency()) - 1);
  return *pool;
}

unsigned WorkerPool::run(unsigned helpers, const std::function<void()>& job) {
  helpers = std::min(helpers, maxHelpers_);
  {
    std::unique_lock lock(mutex_);
    if (job_ != nullptr) {
      lock.unlock();
      job();
      return 0;
    }
    const std::uint64_t seen = generation_;
    try {
      while (threads_.size() < helpers) threads_.emplace_back([this, seen] { serve(seen); });
    } catch (const std::system_error&) {
      // No more threads to be had: the ones there share the work.
    }
    helpers = std::min<unsigned>(helpers, static_cast<unsigned>(threads_.size()));
    job_ = &job;
    wanted_ = helpers;
    ++generation_;
  }
  if (helpers > 0) wake_.notify_all();
  job();
  std::unique_lock lock(mutex_);
  // Helpers that have not taken the job up by now are not waited for: the job's own work queue is
  // empty once this thread's run returned, so they would find nothing to do.
  wanted_ = 0;
  done_.wait(lock, [this] { return running_ == 0; });
  job_ = nullptr;
  return helpers;
}

void WorkerPool::forEach(std::size_t count, unsigned helpers, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::mutex failing;
  std::exception_ptr failure;
  const std::function<void()> job = [&] {
    try {
      for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(i);
    } catch (...) {
      next.store(count, std::memory_order_relaxed);  // the others stop too
      const std::lock_guard lock(failing);
      if (!failure) failure = std::current_exception();
    }
  };
  run(count > 1 ? helpers : 0, job);
  if (failure) std::rethrow_exception(failure);
}

void WorkerPool::serve(std::uint64_t seen) {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && wanted_ > 0); });
    if (stopping_) return;
    seen = generation_;
    --wanted_;
    ++running_;
    const std::function<void()>* job = job_;
    lock.unlock();
    (*job)();
    lock.lock();
    if (--running_ == 0) done_.notify_all();
  }
}

}  // namespace sundrelane
