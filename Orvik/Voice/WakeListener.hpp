#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Timers.hpp"
#include "Voice/DictationError.hpp"
#include "Voice/KeyphraseSpotter.hpp"

namespace orvik {

// Listens for the wake phrase while it is on: every text the spotter hears goes to WakePhrase::matches, and
// the first match stops listening and calls onWake. Each listening lasts at most 45 seconds and is then
// begun anew; one that ends by itself is begun anew at once. One that fails is begun again after a growing
// pause, and five failures within a minute turn the listener off and report the last one. stop() closes the
// microphone at once, also during a start. Main thread only.
class WakeListener {
 public:
  WakeListener(std::shared_ptr<KeyphraseSpotter> spotter, std::shared_ptr<Timers> timers);
  WakeListener(const WakeListener&) = delete;
  WakeListener& operator=(const WakeListener&) = delete;

  std::function<void()> onWake;
  // Why the listener could not start, or why it gave up.
  std::function<void(const sundrelane::DictationError&)> onProblem;
  // After onProblem, when the listener turned itself off after repeated failures: the sentence that says so.
  std::function<void(const std::string& sentence)> onGaveUp;

  // What the user reads when the listener gave up; `last` is the failure that made it give up.
  static std::string gaveUpSentence(const sundrelane::DictationError& last);

  // Begins listening for `locale`; a problem goes to onProblem and leaves the listener off. Nothing while it
  // is listening or an earlier start is still opening the microphone (even when stopped meanwhile).
  QCoro::Task<> start(std::string locale);
  void stop();

  // Listening is wanted and under way (also between a failure and the next try).
  bool isListening() const noexcept { return phase_ == Phase::listening; }

 private:
  enum class Phase { idle, starting, listening };

  // Ends the current listening and opens the next.
  QCoro::Task<> begin();
  // Opens the spotter for the listening numbered `generation`; the problem when it could not.
  QCoro::Task<std::optional<sundrelane::DictationError>> open(std::uint64_t generation);
  // Whether the listening that just opened is still wanted; closes it when not.
  bool current(std::uint64_t generation, const std::optional<sundrelane::DictationError>& problem);
  void renewLater(std::uint64_t generation);
  void received(std::uint64_t generation, KeyphraseSpotter::Result result);
  void failed(const sundrelane::DictationError& error);
  void turnOff();

  std::shared_ptr<KeyphraseSpotter> spotter_;
  std::shared_ptr<Timers> timers_;
  Phase phase_ = Phase::idle;
  std::string locale_;
  bool opening_ = false;  // the spotter is opening the microphone
  // Every listening, stop and match takes a new number; results and timers of an older one are dropped.
  std::uint64_t generation_ = 0;
  std::unique_ptr<TimerHandle> next_;  // the 45-second renewal or the pause after a failure
  int recentFailures_ = 0;             // failures within the last minute
  std::vector<std::unique_ptr<TimerHandle>> failureExpiries_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvik
