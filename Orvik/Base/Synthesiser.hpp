#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvik {

// One voice the system's speech service has installed.
struct SystemVoice {
  std::string name;      // the service's name of the voice, which also chooses it
  std::string language;  // a language code, with a region when the voice has one ("en-GB")
  std::string variant;   // "none" or empty for the language's own voice; else the variant it speaks in
  bool operator==(const SystemVoice&) const = default;
};

// One sentence to read: its text, the voice (none: the service's own choice) and the speed, from -100
// (slowest) through 0 (the service's usual speed) to 100 (fastest).
struct Utterance {
  std::string text;
  std::optional<std::string> voice;
  int rate = 0;
  bool operator==(const Utterance&) const = default;
};

// The system's speech synthesiser: a queue of utterances read one after the other. Main thread only.
class Synthesiser {
 public:
  using ID = std::uint64_t;
  virtual ~Synthesiser() = default;

  // Queues `utterance` behind those queued before and gives its identity, or none when the speech service
  // cannot be reached.
  virtual std::optional<ID> say(const Utterance& utterance) = 0;
  // Stops reading at once and drops the queue; each dropped utterance is still reported to `ended`.
  virtual void cancel() = 0;
  // The installed voices, in the service's order, kept until the next call; none while they are not known
  // (the service not reached yet, or its list still on its way). Asking may send for the list.
  virtual const std::vector<SystemVoice>& voices() = 0;
  // Sends for the voice list again when the last request for it failed (the service was not reached).
  virtual void askForVoicesAgain() {}

  // Called on the main thread once for each utterance, when it was read to its end or cancelled.
  std::function<void(ID utterance)> ended;
  // Called on the main thread when the list voices() gives has arrived or changed.
  std::function<void()> voicesChanged;
  // Called on the main thread when an utterance `say` took could not be read because the speech service
  // could not be reached (the utterance is still reported to `ended`).
  std::function<void()> unreachable;
};

}  // namespace orvik
