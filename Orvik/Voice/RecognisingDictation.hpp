#pragma once

#include <cstdint>
#include <memory>

#include "Base/DictationSession.hpp"
#include "Base/Timers.hpp"
#include "Voice/DictationStitcher.hpp"
#include "Voice/Recogniser.hpp"

namespace orvik {

// The app's one dictation session over a recogniser: stitches its partial results into one text and ends
// once with a final result, an error, or two seconds after stop() when the recogniser does not finish.
// Only one start runs at a time: a second start while one is under way does nothing, and a stop during a
// start cancels it. Main thread only.
class RecognisingDictation final : public DictationSession {
 public:
  RecognisingDictation(std::shared_ptr<Recogniser> recogniser, std::shared_ptr<Timers> timers);
  RecognisingDictation(const RecognisingDictation&) = delete;
  RecognisingDictation& operator=(const RecognisingDictation&) = delete;

  // A stop that comes while the start is under way ends the session before the start completes: the
  // microphone closes and onEnd comes without an error.
  QCoro::Task<> start(std::string locale, OnText onText, OnEnd onEnd) override;
  void stop() override;

  // From a successful start until onEnd.
  bool isListening() const noexcept { return phase_ == Phase::listening || phase_ == Phase::finishing; }

 private:
  enum class Phase { idle, starting, listening, finishing };

  void received(std::uint64_t generation, Recogniser::Result result);
  void end(std::optional<sundrelane::DictationError> error);

  std::shared_ptr<Recogniser> recogniser_;
  std::shared_ptr<Timers> timers_;
  Phase phase_ = Phase::idle;
  bool stopAsked_ = false;
  // Results of an earlier recognition carry an older number and are dropped.
  std::uint64_t generation_ = 0;
  OnText onText_;
  OnEnd onEnd_;
  sundrelane::DictationStitcher stitcher_;
  std::unique_ptr<TimerHandle> finishDeadline_;
  // Callbacks and resumed starts hold this weakly, so none reaches a session that is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvik
