#include "Voice/RecognisingDictation.hpp"

#include <utility>

namespace orvik {

using sundrelane::DictationError;

namespace {

// How long a stopped session waits for the recogniser's final result before it ends with the text so far.
constexpr std::chrono::seconds finishAtMost{2};

}  // namespace

RecognisingDictation::RecognisingDictation(std::shared_ptr<Recogniser> recogniser, std::shared_ptr<Timers> timers)
    : recogniser_(std::move(recogniser)), timers_(std::move(timers)) {}

QCoro::Task<> RecognisingDictation::start(std::string locale, OnText onText, OnEnd onEnd) {
  if (phase_ != Phase::idle) co_return;
  phase_ = Phase::starting;
  stopAsked_ = false;
  const std::uint64_t generation = ++generation_;
  const std::weak_ptr<bool> alive = alive_;
  // Named, not a temporary of the awaited call: this compiler destroys such temporaries twice.
  Recogniser::OnResult onResult = [this, alive, generation](Recogniser::Result result) {
    if (alive.lock()) received(generation, std::move(result));
  };
  try {
    co_await recogniser_->start(std::move(locale), std::move(onResult));
  } catch (...) {
    if (alive.lock()) phase_ = Phase::idle;
    throw;
  }
  if (!alive.lock()) co_return;
  stitcher_ = {};
  onText_ = std::move(onText);
  onEnd_ = std::move(onEnd);
  phase_ = Phase::listening;
  if (stopAsked_) end(std::nullopt);
}

void RecognisingDictation::stop() {
  switch (phase_) {
    case Phase::idle:
    case Phase::finishing: return;
    case Phase::starting: stopAsked_ = true; return;
    case Phase::listening: break;
  }
  phase_ = Phase::finishing;
  // A recogniser that never delivers its final result must not keep the microphone open.
  finishDeadline_ = timers_->start(finishAtMost, [this, generation = generation_] {
    if (generation == generation_ && phase_ == Phase::finishing) end(std::nullopt);
  });
  recogniser_->finish();
}

void RecognisingDictation::received(std::uint64_t generation, Recogniser::Result result) {
  if (generation != generation_ || !isListening()) return;
  if (result.text && onText_) onText_(stitcher_.update(*result.text, result.end));
  // onText may have stopped or ended this session.
  if (generation != generation_ || !isListening()) return;
  if (result.final) {
    end(std::nullopt);
  } else if (result.error) {
    end(DictationError::classify(*result.error));
  }
}

void RecognisingDictation::end(std::optional<DictationError> error) {
  OnEnd onEnd = std::move(onEnd_);
  recogniser_->cancel();
  finishDeadline_.reset();
  onText_ = nullptr;
  onEnd_ = nullptr;
  ++generation_;
  phase_ = Phase::idle;
  if (onEnd) onEnd(std::move(error));
}

}  // namespace orvik
