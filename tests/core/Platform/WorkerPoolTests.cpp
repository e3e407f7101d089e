#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Platform/WorkerPool.hpp"

namespace worker_pool_tests {

using namespace sundrelane;

// Many runs of a shared work queue, as a scan splits its pages: every item is done exactly once per run,
// the helpers asked for take part, and the same threads serve run after run.
TEST(WorkerPool, EveryItemOfEveryRunIsDoneOnceByThreadsKeptAcrossRuns) {
  WorkerPool pool(3);
  constexpr std::size_t kItems = 2000;
  std::set<std::thread::id> helpersSeen;
  std::mutex seenMutex;
  for (const unsigned helpers : {0u, 1u, 3u, 3u, 8u, 2u, 3u}) {
    std::vector<std::atomic<int>> done(kItems);
    std::atomic<std::size_t> next = 0;
    const std::function<void()> job = [&] {
      for (std::size_t i; (i = next++) < kItems;) {
        ++done[i];
        if (i % 100 == 0) std::this_thread::yield();
      }
      const std::lock_guard lock(seenMutex);
      helpersSeen.insert(std::this_thread::get_id());
    };
    const unsigned took = pool.run(helpers, job);
    EXPECT_EQ(took, std::min(helpers, 3u));
    for (std::size_t i = 0; i < kItems; ++i) ASSERT_EQ(done[i].load(), 1) << "item " << i << ", helpers " << helpers;
  }
  // This thread and at most the three helpers the pool keeps, however many runs there were.
  EXPECT_LE(helpersSeen.size(), 4u);
}

// A run returns only when every helper that took the job up has left it, so the job's state may go.
TEST(WorkerPool, ARunWaitsForEveryHelperThatStarted) {
  WorkerPool pool(4);
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> inside = 0;
    std::atomic<int> finished = 0;
    const std::function<void()> job = [&] {
      ++inside;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      ++finished;
    };
    pool.run(4, job);
    EXPECT_EQ(inside.load(), finished.load());
  }
}

// One pool serves every store: a run asked for while another is in progress, from another thread or from
// inside the job, does its whole job on its caller instead of waiting for the pool.
TEST(WorkerPool, ARunDuringAnotherDoesItsJobOnItsCaller) {
  WorkerPool pool(3);
  std::atomic<int> innerDone = 0;
  std::atomic<unsigned> innerHelpers = 99;
  std::atomic<bool> outerStarted = false, otherDone = false;
  std::jthread other;
  const std::function<void()> inner = [&] { ++innerDone; };
  const std::function<void()> outer = [&] {
    if (outerStarted.exchange(true)) return;  // one run of it is enough
    innerHelpers = pool.run(3, inner);
    other = std::jthread([&] {
      pool.run(3, inner);
      otherDone = true;
    });
    while (!otherDone) std::this_thread::yield();  // the other thread is not held up by this run
  };
  pool.run(3, outer);
  EXPECT_EQ(innerHelpers.load(), 0u);
  EXPECT_EQ(innerDone.load(), 2);
  EXPECT_EQ(pool.run(3, inner), 3u);  // free again
}

// Each item once; a failing item stops the items not yet taken, and its failure reaches the caller after
// every thread has left the work.
TEST(WorkerPool, ForEachDoesEveryItemOnceAndThrowsAFailureAtTheEnd) {
  WorkerPool pool(3);
  std::vector<std::atomic<int>> done(1000);
  pool.forEach(done.size(), 3, [&](std::size_t i) { ++done[i]; });
  EXPECT_TRUE(std::all_of(done.begin(), done.end(), [](const std::atomic<int>& n) { return n.load() == 1; }));

  std::atomic<int> inside = 0, taken = 0;
  EXPECT_THROW(pool.forEach(100000, 3,
                            [&](std::size_t i) {
                              ++inside;
                              ++taken;
                              if (i == 10) {
                                --inside;
                                throw std::runtime_error("item 10");
                              }
                              --inside;
                            }),
               std::runtime_error);
  EXPECT_EQ(inside.load(), 0);
  EXPECT_LT(taken.load(), 100000);
}

}  // namespace worker_pool_tests
