#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Voice/DictationError.hpp"
#include "Voice/KeyphraseSpotter.hpp"
#include "Voice/Recogniser.hpp"

namespace orvik::test {

// Holds a coroutine until the test opens it: a microphone that takes its time to open. Copies share one
// state, since the coroutine machinery may await a copy.
struct Gate {
  struct State {
    std::coroutine_handle<> waiting;
    bool open = false;
  };
  std::shared_ptr<State> state = std::make_shared<State>();

  bool await_ready() const noexcept { return state->open; }
  void await_suspend(std::coroutine_handle<> handle) const noexcept { state->waiting = handle; }
  void await_resume() const noexcept {}
  void release() const {
    state->open = true;
    if (auto handle = std::exchange(state->waiting, {})) handle.resume();
  }
};

// What both fakes share: a start the test may hold or refuse, and whether the microphone is open.
template <typename Base>
class FakeListening : public Base {
 public:
  using OnResult = typename Base::OnResult;

  QCoro::Task<> start(std::string locale, OnResult onResult) override {
    ++starts;
    asked = locale;
    if (hold) {
      gate = {};
      co_await gate;
    }
    if (refuse) throw *refuse;
    deliver = std::move(onResult);
    microphoneOpen = true;
  }
  void cancel() override {
    microphoneOpen = false;
    deliver = nullptr;
  }

  bool hold = false;  // starts wait for gate.release()
  Gate gate;
  std::optional<sundrelane::DictationError> refuse;
  OnResult deliver;  // the current recognition's results
  std::string asked;
  bool microphoneOpen = false;
  int starts = 0;
};

class FakeRecogniser final : public FakeListening<Recogniser> {
 public:
  void finish() override { finished = true; }
  bool finished = false;
};

using FakeSpotter = FakeListening<KeyphraseSpotter>;

// The recogniser's result so far in its current recognition: `text`, and whether it is the last. Copied
// first, as ending the recognition drops the recogniser's own callback.
inline void hear(FakeRecogniser& recogniser, const std::string& text, bool final = false) {
  const Recogniser::OnResult current = recogniser.deliver;
  if (current) current({text, static_cast<double>(text.size()) / 10, final, {}});
}

}  // namespace orvik::test
