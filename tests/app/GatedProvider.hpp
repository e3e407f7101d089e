#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "core/Retrieval/ScriptedProvider.hpp"

namespace orvik::test {

// Hands each call on to a scripted provider, holding every call after the first `allowed` at its privacy
// check until more are allowed, so that a test can catch the state while a request runs, or between two.
class GatedProvider final : public sundrelane::LLMProvider {
 public:
  explicit GatedProvider(std::shared_ptr<ScriptedProvider> to, int allowed = 0) : allowed(allowed), to_(std::move(to)) {}
  std::string id() const override { return to_->id(); }
  std::string displayName() const override { return to_->displayName(); }
  bool isLocal() const override { return to_->isLocal(); }
  void verifyPrivate(const std::string& model, std::stop_token stop) const override {
    const int turn = ++arrived_;
    while (turn > allowed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    to_->verifyPrivate(model, stop);
  }
  void stream(const sundrelane::ChatRequest& request, const TextSink& onText, std::stop_token stop) const override {
    to_->stream(request, onText, stop);
  }
  // Lets every call through from now on.
  void open() { allowed = 1 << 30; }

  std::atomic<int> allowed;

 private:
  std::shared_ptr<ScriptedProvider> to_;
  mutable std::atomic<int> arrived_{0};
};

}  // namespace orvik::test
