#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Base/Synthesiser.hpp"

namespace orvik::test {

// A synthesiser that reads nothing: it logs what it was asked ("speak:<text>", "stop"), keeps the
// utterances it queued, and ends them only when the test says so. While `reachable` is false it refuses to
// queue, as a speech service that cannot be reached does.
class FakeSynthesiser final : public Synthesiser {
 public:
  std::vector<std::string> log;
  std::vector<Utterance> said;
  std::vector<SystemVoice> installed;
  bool reachable = true;

  std::optional<ID> say(const Utterance& utterance) override {
    if (!reachable) return std::nullopt;
    log.push_back("speak:" + utterance.text);
    said.push_back(utterance);
    queue_.push_back(++lastID_);
    return lastID_;
  }
  void cancel() override {
    log.push_back("stop");
    dropped_.insert(dropped_.end(), queue_.begin(), queue_.end());
    queue_.clear();
  }
  const std::vector<SystemVoice>& voices() override { return installed; }

  // Ends the utterance being read, as its last word is read; false when none is queued.
  bool finishOne() {
    if (queue_.empty()) return false;
    const ID first = queue_.front();
    queue_.pop_front();
    if (ended) ended(first);
    return true;
  }
  void finishAll() {
    while (finishOne()) {
    }
  }
  // Delivers the cancel notices of the utterances dropped so far, which arrive after the cancel itself.
  void deliverCancellations() {
    const std::deque<ID> dropped = std::exchange(dropped_, {});
    for (ID id : dropped)
      if (ended) ended(id);
  }

 private:
  ID lastID_ = 0;
  std::deque<ID> queue_;
  std::deque<ID> dropped_;
};

}  // namespace orvik::test
