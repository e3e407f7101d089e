#include "Voice/SpeechDispatcherSynthesiser.hpp"

#include "Voice/VoiceCatalog.hpp"
#include "Voice/VoiceEngine.hpp"

namespace orvik {

namespace {

// The voice library's synthesiser, made when first needed: a run that never reads aloud nor shows the
// voices never loads the library. Without the library nothing is read (say gives no identity, as for an
// unreachable service) and no voice is listed.
class SpeechDispatcherSynthesiser final : public Synthesiser {
 public:
  std::optional<ID> say(const Utterance& utterance) override {
    Synthesiser* speech = loaded();
    return speech != nullptr ? speech->say(utterance) : std::nullopt;
  }

  void cancel() override {
    // Nothing was read before the library was loaded.
    if (speech_) speech_->cancel();
  }

  const std::vector<SystemVoice>& voices() override {
    Synthesiser* speech = loaded();
    return speech != nullptr ? speech->voices() : none_;
  }

  void askForVoicesAgain() override {
    if (speech_) speech_->askForVoicesAgain();
  }

 private:
  Synthesiser* loaded() {
    if (!speech_ && !tried_) {
      tried_ = true;
      if (VoiceEngine* engine = voiceEngine()) {
        speech_ = engine->makeSynthesiser([](const std::string& name) { return VoiceCatalog::plainName(name); });
        speech_->ended = [this](ID utterance) {
          if (ended) ended(utterance);
        };
        speech_->voicesChanged = [this] {
          if (voicesChanged) voicesChanged();
        };
        speech_->unreachable = [this] {
          if (unreachable) unreachable();
        };
      }
    }
    return speech_.get();
  }

  std::unique_ptr<Synthesiser> speech_;
  bool tried_ = false;
  const std::vector<SystemVoice> none_;
};

}  // namespace

std::unique_ptr<Synthesiser> makeSpeechDispatcherSynthesiser() { return std::make_unique<SpeechDispatcherSynthesiser>(); }

}  // namespace orvik
