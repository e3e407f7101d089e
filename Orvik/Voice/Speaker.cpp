#include "Voice/Speaker.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Voice/SpeechText.hpp"
#include "Voice/VoiceCatalog.hpp"

namespace orvik {

Speaker::Speaker(std::unique_ptr<Synthesiser> synthesiser, std::function<std::string()> locale)
    : synthesiser_(std::move(synthesiser)), locale_(std::move(locale)) {
  synthesiser_->ended = [this](Synthesiser::ID utterance) { ended(utterance); };
  synthesiser_->voicesChanged = [this] {
    if (onVoicesChanged) onVoicesChanged();
  };
  synthesiser_->unreachable = [this] {
    if (onUnreachable) onUnreachable();
  };
}

bool Speaker::speak(const std::string& text) {
  pending_.clear();
  // The cancellations of the dropped utterances come later and find nothing pending.
  synthesiser_->cancel();
  const bool reached = enqueue(text);
  if (onChange) onChange();
  return reached;
}

bool Speaker::enqueue(const std::string& text) {
  const std::vector<std::string> sentences = sundrelane::SpeechText::sentences(text);
  if (sentences.empty()) return true;
  const std::optional<std::string> voice = chosenVoice();
  for (const std::string& sentence : sentences) {
    const auto utterance = synthesiser_->say({sentence, voice, synthesiserRate(rate)});
    if (!utterance) return false;
    pending_.insert(*utterance);
  }
  return true;
}

void Speaker::stop() {
  pending_.clear();
  synthesiser_->cancel();
  if (onChange) onChange();
}

void Speaker::ended(Synthesiser::ID utterance) {
  if (pending_.erase(utterance) == 0 || !pending_.empty()) return;
  if (onChange) onChange();
}

int Speaker::synthesiserRate(float rate) {
  const float scaled = (rate - defaultRate) / (fastestRate - defaultRate) * 100.0f;
  return static_cast<int>(std::lround(std::clamp(scaled, -100.0f, 100.0f)));
}

std::vector<VoiceOption> Speaker::voiceOptions() {
  return VoiceCatalog::options(synthesiser_->voices(), locale_ ? locale_() : std::string());
}

// The chosen voice while it is installed, else the best for the user's language, else a voice of the
// locale's language and region or of US English; none leaves the choice to the speech service. While the
// installed voices are not known yet, the chosen voice goes as it is: the service reads in its own voice
// for the language when it has no voice of that name.
std::optional<std::string> Speaker::chosenVoice() {
  const std::vector<SystemVoice>& installed = synthesiser_->voices();
  if (installed.empty()) return voiceIdentifier;
  const auto named = [&installed](const auto& matches) -> std::optional<std::string> {
    const auto found = std::find_if(installed.begin(), installed.end(), matches);
    if (found == installed.end()) return std::nullopt;
    return found->name;
  };
  if (voiceIdentifier)
    if (auto voice = named([this](const SystemVoice& v) { return v.name == *voiceIdentifier; })) return voice;
  const std::string locale = locale_ ? locale_() : std::string();
  const std::vector<VoiceOption> options = voiceOptions();
  if (!options.empty()) return options.front().id;
  for (const std::string& code : {VoiceCatalog::hyphenated(locale), std::string("en-US")})
    if (auto voice = named([&code](const SystemVoice& v) { return v.language == code; })) return voice;
  return std::nullopt;
}

}  // namespace orvik
