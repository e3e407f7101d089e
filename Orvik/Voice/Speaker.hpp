#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/Synthesiser.hpp"
#include "Settings/VoiceSettings.hpp"
#include "Voice/VoiceCatalog.hpp"

namespace orvik {

// Reads text aloud with the system's voices, one sentence per utterance, and tells its owner when it
// starts or stops speaking. Main thread only.
class Speaker {
 public:
  // The speaking rate the synthesiser calls usual, and the span of rates it can tell apart.
  static constexpr float defaultRate = sundrelane::VoiceSettings::defaultRate;
  static constexpr float slowestRate = sundrelane::VoiceSettings::slowestRate;
  static constexpr float fastestRate = sundrelane::VoiceSettings::fastestRate;

  // Speaks through `synthesiser`; `locale` gives the user's locale ("en_GB") whenever a voice is chosen.
  Speaker(std::unique_ptr<Synthesiser> synthesiser, std::function<std::string()> locale);
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  bool isSpeaking() const noexcept { return !pending_.empty(); }

  // Reads `text` in place of whatever is being read; calls onChange. False when the speech service cannot
  // be reached (nothing is read then).
  bool speak(const std::string& text);
  // Reads the sentences of `text` after those queued already; calls nothing. False as for speak.
  bool enqueue(const std::string& text);
  // Silences the speaker at once; calls onChange.
  void stop();

  // Called when speaking starts or stops.
  std::function<void()> onChange;
  // Called when the speech service's list of installed voices arrives or changes.
  std::function<void()> onVoicesChanged;
  // Called when a sentence could not be read because the speech service could not be reached after speak or
  // enqueue had taken it (the service is reached in the background).
  std::function<void()> onUnreachable;
  // The voice the user chose (a voice name); none, or a voice no longer installed: the best voice for the
  // user's language. Applies to sentences queued afterwards, as does the rate.
  std::optional<std::string> voiceIdentifier;
  // From slowestRate to fastestRate; beyond them the synthesiser's own limits hold.
  float rate = defaultRate;

  // The installed voices of the user's language, best first (VoiceCatalog::options); none while the
  // speech service has not told them.
  std::vector<VoiceOption> voiceOptions();
  // Sends for the installed voices again when the last request for them failed; onVoicesChanged tells
  // their arrival.
  void askForVoicesAgain() { synthesiser_->askForVoicesAgain(); }

  // The synthesiser's speed for `rate`: slowestRate to fastestRate onto -100 to 100, defaultRate at 0.
  static int synthesiserRate(float rate);

 private:
  std::optional<std::string> chosenVoice();
  void ended(Synthesiser::ID utterance);

  std::unique_ptr<Synthesiser> synthesiser_;
  std::function<std::string()> locale_;
  // The utterances handed to the synthesiser that have neither ended nor been dropped.
  std::set<Synthesiser::ID> pending_;
};

}  // namespace orvik
