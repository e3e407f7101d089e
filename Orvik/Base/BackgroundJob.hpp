#pragma once

// The one way the application runs work off the main thread: onPool runs a function on the thread pool
// and carries what it returned, or what it threw, back to the coroutine that waits on the main thread;
// TaskSlot owns the stop of the running job of one kind.

#include <QCoroFuture>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <coroutine>
#include <exception>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvik {

// What the user reads for a failure that none of our error classes describes (the standard library's
// errors included, whose descriptions are not written for users).
inline constexpr std::string_view unexpectedFailureSentence =
    "Something unexpected went wrong. Please try again.";

// Why background work failed: what it threw and the sentence the user reads for it.
class JobError {
 public:
  // The failure `thrown`: one of our error classes (the core's or the application's) gives its what(),
  // which is its user sentence; anything else gives unexpectedFailureSentence. Any thread.
  explicit JobError(std::exception_ptr thrown);

  const std::string& sentence() const noexcept { return sentence_; }
  // The sentence, with `fallback` in place of unexpectedFailureSentence for a failure that is not ours.
  std::string sentenceOr(std::string_view fallback) const;
  // Whether one of our error classes was thrown.
  bool isOurs() const noexcept { return ours_; }
  // Whether what was thrown is an E (or derives from one) and, when `holds` is given, holds(it) is true.
  template <class E, class Test>
  bool is(Test holds) const {
    try {
      std::rethrow_exception(thrown_);
    } catch (const E& error) {
      return holds(error);
    } catch (...) {
      return false;  // another kind of failure: the question is answered, nothing is lost
    }
  }
  template <class E>
  bool is() const {
    return is<E>([](const E&) { return true; });
  }
  const std::exception_ptr& exception() const noexcept { return thrown_; }
  [[noreturn]] void rethrow() const { std::rethrow_exception(thrown_); }

 private:
  std::exception_ptr thrown_;
  std::string sentence_;
  bool ours_ = false;
};

// What a background job gave: its value (std::monostate for work that returns nothing), or its error.
template <class T>
class JobResult {
 public:
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  JobResult(Value value) : state_(std::in_place_index<0>, std::move(value)) {}
  JobResult(JobError error) : state_(std::in_place_index<1>, std::move(error)) {}

  // Runs `work` and keeps what it returned or threw. Never throws (short of memory for the error).
  template <class Work>
  static JobResult of(Work& work) {
    try {
      if constexpr (std::is_void_v<T>) {
        work();
        return JobResult(std::monostate{});
      } else {
        return JobResult(work());
      }
    } catch (...) {
      return JobResult(JobError(std::current_exception()));
    }
  }

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }
  // The value; only when ok().
  Value& value() & { return std::get<0>(state_); }
  const Value& value() const& { return std::get<0>(state_); }
  Value&& value() && { return std::get<0>(std::move(state_)); }
  // The error; only when !ok().
  const JobError& error() const { return std::get<1>(state_); }
  // The value, or nothing when the job failed (the error is then dropped on purpose by the caller).
  std::optional<Value> valueOrNothing() && {
    if (!ok()) return std::nullopt;
    return std::get<0>(std::move(state_));
  }

 private:
  std::variant<Value, JobError> state_;
};

template <class Work>
using JobResultOf = JobResult<std::invoke_result_t<Work&>>;

// Runs `work` on `pool` and gives, on the thread that awaits it, its value or its error. `work` must
// not touch the model: it gets copies of what it needs (QtConcurrent carries no exceptions of its own
// across threads, so the error comes back inside the result). Await it from the main thread.
namespace detail {
// Waits for `future` and always resumes from the awaiting thread's event loop, even when the work is
// done already: a job that finishes before it is awaited must not run its caller's rest inside the
// call that started it, where the caller's own state may be half made.
struct ResumeFromEventLoop {
  QFuture<void> future;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    auto* watcher = new QFutureWatcher<void>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, [watcher, waiting]() mutable {
      watcher->deleteLater();
      waiting.resume();
    });
    // A finished future's end is posted to the watcher, so it arrives from the event loop too.
    watcher->setFuture(future);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

template <class Work>
QCoro::Task<JobResultOf<Work>> onPool(QThreadPool* pool, Work work) {
  using Result = JobResultOf<Work>;
  // Made before the co_await: GCC 12 destroys a temporary with a destructor inside a co_await twice.
  QFuture<Result> running = QtConcurrent::run(pool, [work = std::move(work)]() mutable { return Result::of(work); });
  // Awaited as a plain future and then moved out: awaiting the typed one copies the value, which for a
  // large result (every stored chat, say) holds it twice until the future goes.
  detail::ResumeFromEventLoop finished{QFuture<void>(running)};
  co_await finished;
  co_return running.takeResult();
}

// The same on the global thread pool.
template <class Work>
QCoro::Task<JobResultOf<Work>> onPool(Work work) {
  return onPool(QThreadPool::globalInstance(), std::move(work));
}

// Awaits `task`, a step that may throw, and gives its value or its error the way onPool does.
template <class T>
QCoro::Task<JobResult<T>> settled(QCoro::Task<T> task) {
  std::exception_ptr thrown;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      co_return JobResult<T>(std::monostate{});
    } else {
      co_return JobResult<T>(co_await task);
    }
  } catch (...) {
    thrown = std::current_exception();
  }
  co_return JobResult<T>(JobError(thrown));
}

// The stop of the running job of one kind (a reply, a digest run, a search, a download): starting the
// next job of the kind stops the one before, and so does the slot's end, so nothing runs on for a model
// that is gone. Main thread only.
class TaskSlot {
 public:
  TaskSlot() = default;
  TaskSlot(TaskSlot&&) = default;
  TaskSlot& operator=(TaskSlot&& other) noexcept {
    source_.request_stop();
    source_ = std::move(other.source_);
    return *this;
  }
  TaskSlot(const TaskSlot&) = delete;
  TaskSlot& operator=(const TaskSlot&) = delete;
  ~TaskSlot() { source_.request_stop(); }

  // Stops the running job and gives the stop token of the next one.
  std::stop_token restart() {
    source_.request_stop();
    source_ = std::stop_source();
    return source_.get_token();
  }
  // Stops the running job; nothing when none runs or it was stopped already.
  void stop() noexcept { source_.request_stop(); }

 private:
  std::stop_source source_;
};

}  // namespace orvik
