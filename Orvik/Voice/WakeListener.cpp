/*
 * Runs wake phrase listening as a chain of numbered rounds. start() opens the first round and
 * begin() each later one, both through open(), whose callback feeds results to received(). From
 * there a match ends the chain, a plain end leads straight to begin(), and an error goes to
 * failed(), which schedules begin() after a pause. Callbacks and timers carry the number of their
 * round and compare it with generation_, so raising that number is enough to disown them.
 */
#include "Voice/WakeListener.hpp"

#include <utility>

#include "Voice/VoiceTexts.hpp"
#include "Voice/WakePhrase.hpp"

namespace orvik {

using sundrelane::DictationError;

namespace {

// A listening is renewed this often, so the transcript tested never grows old.
constexpr std::chrono::seconds renewEvery{45};
// After a failure the next try waits this long, doubled for every further failure within the window.
constexpr std::chrono::seconds firstPause{1};
constexpr std::chrono::seconds failureWindow{60};
constexpr int failuresToGiveUp = 5;

}  // namespace

WakeListener::WakeListener(std::shared_ptr<KeyphraseSpotter> spotter, std::shared_ptr<Timers> timers)
    : spotter_(std::move(spotter)), timers_(std::move(timers)) {}

QCoro::Task<> WakeListener::start(std::string locale) {
  if (phase_ != Phase::idle || opening_) co_return;
  phase_ = Phase::starting;
  locale_ = std::move(locale);
  const std::uint64_t generation = ++generation_;
  const std::weak_ptr<bool> alive = alive_;
  // The listener may be destroyed or stopped during this wait, so alive is tested before any
  // member is touched. A problem here goes straight to onProblem and does not count towards giving
  // up.
  const std::optional<DictationError> problem = co_await open(generation);
  if (!alive.lock() || !current(generation, problem)) co_return;
  if (problem) {
    phase_ = Phase::idle;
    if (onProblem) onProblem(*problem);
    co_return;
  }
  phase_ = Phase::listening;
  renewLater(generation);
}

QCoro::Task<> WakeListener::begin() {
  spotter_->cancel();
  const std::uint64_t generation = ++generation_;
  next_.reset();
  const std::weak_ptr<bool> alive = alive_;
  const std::optional<DictationError> problem = co_await open(generation);
  if (!alive.lock() || !current(generation, problem)) co_return;
  if (problem) {
    failed(*problem);
  } else {
    renewLater(generation);
  }
}

QCoro::Task<std::optional<DictationError>> WakeListener::open(std::uint64_t generation) {
  const std::weak_ptr<bool> alive = alive_;
  // Named, not a temporary of the awaited call: this compiler destroys such temporaries twice.
  KeyphraseSpotter::OnResult onResult = [this, alive, generation](KeyphraseSpotter::Result result) {
    if (alive.lock()) received(generation, std::move(result));
  };
  std::optional<DictationError> problem;
  // Set for renewals too: a stop() during one makes the phase idle at once, and only this flag
  // then keeps start() from opening a second time.
  opening_ = true;
  try {
    co_await spotter_->start(locale_, std::move(onResult));
  } catch (const DictationError& error) {
    problem = error;
  }
  if (alive.lock()) opening_ = false;
  co_return problem;
}

bool WakeListener::current(std::uint64_t generation, const std::optional<DictationError>& problem) {
  if (generation == generation_) return true;
  // Stopped while opening: the microphone that just opened closes again.
  if (phase_ == Phase::starting) phase_ = Phase::idle;
  if (!problem) spotter_->cancel();
  return false;
}

void WakeListener::renewLater(std::uint64_t generation) {
  next_ = timers_->start(renewEvery, [this, generation] {
    if (generation == generation_) begin();
  });
}

void WakeListener::stop() {
  ++generation_;
  next_.reset();
  // A start under way finishes opening first and then closes again; until then no other start begins.
  if (phase_ != Phase::listening) return;
  phase_ = Phase::idle;
  spotter_->cancel();
}

void WakeListener::received(std::uint64_t generation, KeyphraseSpotter::Result result) {
  if (phase_ != Phase::listening || generation != generation_) return;
  if (result.heard && sundrelane::WakePhrase::matches(*result.heard)) {
    // Stopping comes first, so the microphone is released and the phase idle when onWake runs.
    stop();
    if (onWake) onWake();
    return;
  }
  if (!result.ended) return;
  if (result.error) {
    spotter_->cancel();
    // The new number makes further results of the failed round be ignored during the pause.
    ++generation_;
    failed(DictationError::classify(*result.error));
  } else {
    begin();
  }
}

void WakeListener::failed(const DictationError& error) {
  // Expiry handles are dropped only once the count is back to zero, when each has fired. stop()
  // leaves the count alone, so failures carry over into a quick restart.
  if (recentFailures_ == 0) failureExpiries_.clear();
  ++recentFailures_;
  if (recentFailures_ >= failuresToGiveUp) {
    turnOff();
    if (onProblem) onProblem(error);
    if (onGaveUp) onGaveUp(gaveUpSentence(error));
    return;
  }
  failureExpiries_.push_back(timers_->start(failureWindow, [this] { --recentFailures_; }));
  // Failures one to four wait 1, 2, 4 and 8 seconds; the fifth gives up above. An expired failure
  // lowers the count and so shortens the next pause.
  const auto pause = firstPause * (1 << (recentFailures_ - 1));
  next_ = timers_->start(pause, [this, generation = generation_] {
    if (generation == generation_ && phase_ == Phase::listening) begin();
  });
}

std::string WakeListener::gaveUpSentence(const DictationError& last) {
  return sundrelane::VoiceTexts::wakeGaveUp(failuresToGiveUp, failureWindow, last.what());
}

void WakeListener::turnOff() {
  stop();
  recentFailures_ = 0;
  // Expiries go together with the count, since one firing later would take it below zero.
  failureExpiries_.clear();
}

}  // namespace orvik
