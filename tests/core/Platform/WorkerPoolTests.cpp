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
// every thread has left the work. How many items the other threads take before the failure stops them is up
// to the scheduler, so the cases below pin only what no scheduling changes.
TEST(WorkerPool, ForEachDoesEveryItemOnceAndThrowsAFailureAtTheEnd) {
  WorkerPool pool(3);
  std::vector<std::atomic<int>> done(1000);
  pool.forEach(done.size(), 3, [&](std::size_t i) { ++done[i]; });
  EXPECT_TRUE(std::all_of(done.begin(), done.end(), [](const std::atomic<int>& n) { return n.load() == 1; }));

  // On its caller alone, the items after the failing one are never taken.
  std::vector<std::size_t> taken;
  EXPECT_THROW(pool.forEach(100000, 0,
                            [&](std::size_t i) {
                              taken.push_back(i);
                              if (i == 10) throw std::runtime_error("item 10");
                            }),
               std::runtime_error);
  EXPECT_EQ(taken.size(), 11u);
}

// A failure met while other threads are inside their items: those items finish, nothing is taken twice,
// the items taken are the first ones in order (none past a gap), and the failure reaches the caller only
// once no thread is inside the work.
TEST(WorkerPool, AFailureWhileOthersWorkReachesTheCallerAfterThemAll) {
  WorkerPool pool(3);
  constexpr std::size_t kItems = 100000;
  constexpr std::size_t kFailing = 10;
  std::vector<std::atomic<int>> done(kItems);
  std::atomic<int> inside = 0, held = 0;
  std::atomic<bool> thrown = false;
  EXPECT_THROW(pool.forEach(kItems, 3,
                            [&](std::size_t i) {
                              ++inside;
                              ++done[i];
                              if (i == kFailing) {
                                // Fail only while another thread is in the middle of an item.
                                while (held.load() == 0) std::this_thread::yield();
                                --inside;
                                thrown = true;
                                throw std::runtime_error("item 10");
                              }
                              if (i > kFailing && !thrown) {
                                ++held;
                                while (!thrown) std::this_thread::yield();
                              }
                              --inside;
                            }),
               std::runtime_error);
  EXPECT_EQ(inside.load(), 0);
  EXPECT_GE(held.load(), 1);
  const auto firstNotDone =
      std::find_if(done.begin(), done.end(), [](const std::atomic<int>& n) { return n.load() == 0; });
  EXPECT_TRUE(std::all_of(done.begin(), firstNotDone, [](const std::atomic<int>& n) { return n.load() == 1; }));
  EXPECT_TRUE(std::all_of(firstNotDone, done.end(), [](const std::atomic<int>& n) { return n.load() == 0; }));
}

}  // namespace worker_pool_tests
