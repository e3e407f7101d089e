/*
 * Checks how work passed to onPool or settled comes back as a result holding a value or an error,
 * and how the stop tokens of a TaskSlot follow one another. The tests hand such a task to await,
 * which turns the event loop on the calling thread until the outcome is stored, so a pool job can
 * resume its caller there. What the work throws is read from the result as an error. The
 * ResumeFromEventLoop test turns the loop itself, because it has to look at the state before the
 * first turn.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include "Base/BackgroundJob.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/Files.hpp"

namespace background_job_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

// Runs the event loop until `task` has finished (ten seconds at most) and gives its result.
template <class T>
T await(QCoro::Task<T> task) {
  // Optional, so T needs no default constructor and "not finished yet" stays distinct from every
  // value of T.
  std::optional<T> result;
  // Task and result are parameters, not captures: a coroutine keeps its parameters in its own
  // frame, while captures would die with this temporary lambda at the end of the statement. The
  // returned task is held in `waiting` while the loop turns.
  auto waiting = [](QCoro::Task<T> task, std::optional<T>& result) -> QCoro::Task<> {
    result.emplace(co_await task);
  }(std::move(task), result);
  QElapsedTimer waited;
  waited.start();
  while (!result && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(result.has_value()) << "the job never finished";
  return std::move(*result);
}

TEST(BackgroundJob, GivesTheValueBackOnTheAwaitingThreadAfterRunningOffIt) {
  QThread* const main = QThread::currentThread();
  // The thread comparison is made inside the job and travels back as the pair's second half, since
  // after the await it is too late to ask where the job ran.
  auto result = await(onPool([main] { return std::make_pair(std::string("done"), QThread::currentThread() != main); }));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().first, "done");
  EXPECT_TRUE(result.value().second) << "the work ran on the pool";
  EXPECT_EQ(QThread::currentThread(), main);

  auto nothing = await(onPool([] {}));
  EXPECT_TRUE(nothing.ok());
}

TEST(BackgroundJob, AJobDoneBeforeItIsAwaitedResumesItsCallerFromTheEventLoop) {
  // A pool's job can end before its caller reaches the wait (a job already finished here);
  // the caller's rest must still not run inside the call that started it.
  QThreadPool pool;
  QFuture<void> done = QtConcurrent::run(&pool, [] {});
  pool.waitForDone();
  ASSERT_TRUE(done.isFinished());
  bool resumed = false;
  auto caller = [](QFuture<void> done, bool& resumed) -> QCoro::Task<> {
    co_await detail::ResumeFromEventLoop{std::move(done)};
    resumed = true;
  };
  // The coroutine runs up to its first suspension within this call, so `resumed` would already be
  // true here if the finished future let it go straight on.
  auto task = caller(done, resumed);
  EXPECT_FALSE(resumed) << "the caller went on inside the call that started it";
  QElapsedTimer waited;
  waited.start();
  while (!resumed && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(resumed);
}

TEST(BackgroundJob, CarriesAnErrorBackWithTheSentenceTheUserReads) {
  struct Case {
    const char* name;
    std::function<void()> work;
    std::string sentence;
    bool ours;
  };
  const std::vector<Case> cases = {
      {"our error class gives its own sentence", [] { throw ProviderError::missingAPIKey(); },
       ProviderError::missingAPIKey().what(), true},
      {"a derived error class of ours too", [] { throw FileWriteError(FileWriteError::Case::write, 28, "/x"); },
       FileWriteError(FileWriteError::Case::write, 28, "/x").what(), true},
      {"a standard error is not written for users", [] { throw std::runtime_error("basic_string::_M_create"); },
       std::string(unexpectedFailureSentence), false},
      {"nor is something that is no exception class at all", [] { throw 42; },
       std::string(unexpectedFailureSentence), false},
  };
  for (const auto& c : cases) {
    auto result = await(onPool(c.work));
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().sentence(), c.sentence) << c.name;
    EXPECT_EQ(result.error().isOurs(), c.ours) << c.name;
    // The fallback replaces the sentence just when the error is not ours: the thrown 42 gives
    // "fallback" here, though sentence() gives unexpectedFailureSentence.
    EXPECT_EQ(result.error().sentenceOr("fallback"), c.ours ? c.sentence : "fallback") << c.name;
  }

  auto typed = await(onPool([]() -> int { throw ProviderError::missingAPIKey(); }));
  ASSERT_FALSE(typed.ok());
  EXPECT_TRUE(typed.error().is<ProviderError>());
  EXPECT_FALSE(typed.error().is<FileError>());
  EXPECT_THROW(typed.error().rethrow(), ProviderError);
}

TEST(BackgroundJob, SettledCarriesWhatAnAwaitedStepThrows) {
  auto failing = []() -> QCoro::Task<int> {
    co_await QCoro::Task<>([]() -> QCoro::Task<> { co_return; }());
    throw ProviderError::missingAPIKey();
  };
  auto result = await(settled(failing()));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().sentence(), ProviderError::missingAPIKey().what());

  auto value = await(settled([]() -> QCoro::Task<int> { co_return 7; }()));
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value.value(), 7);
}

TEST(BackgroundJob, StartingTheNextJobOfAKindStopsTheOneBefore) {
  std::atomic<bool> firstStopped = false;
  auto slot = std::make_unique<TaskSlot>();
  const std::stop_token first = slot->restart();
  // The job ends only once its token is stopped, so the restart below must come before the await;
  // otherwise the wait would run out its ten seconds.
  auto running = onPool([first, &firstStopped] {
    while (!first.stop_requested()) QThread::msleep(1);
    firstStopped = true;
  });
  const std::stop_token second = slot->restart();
  EXPECT_TRUE(first.stop_requested());
  EXPECT_FALSE(second.stop_requested());
  EXPECT_TRUE(await(std::move(running)).ok());
  EXPECT_TRUE(firstStopped);

  slot->stop();
  EXPECT_TRUE(second.stop_requested());
  const std::stop_token third = slot->restart();
  EXPECT_FALSE(third.stop_requested()) << "a stop is not carried over to the next job";
  slot.reset();
  EXPECT_TRUE(third.stop_requested()) << "the slot's end stops its job";
}

}  // namespace

}  // namespace background_job_tests
