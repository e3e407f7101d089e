/*
 * Adapts the voice library's microphone to AudioSource: open obtains the library's input once,
 * keeps it for later opens and turns every outcome but success into a DictationError, while close
 * passes straight to that input.
 */
#include <utility>

#include "Voice/AudioSource.hpp"
#include "Voice/DictationError.hpp"
#include "Voice/VoiceEngine.hpp"

namespace orvik {

namespace {

using sundrelane::DictationError;

// The voice library's microphone, which loads the library when first opened.
class Microphone final : public AudioSource {
 public:
  void open(OnSamples onSamples, OnFailure onFailure) override {
    // A throw in here leaves input_ empty, so the next open asks for the library again.
    if (!input_) {
      VoiceEngine* engine = voiceEngine();
      if (engine == nullptr) throw DictationError(DictationError::Case::failed, voiceEngineMissing);
      input_ = engine->makeMicrophone();
    }
    // The input's stop callback carries no text, so the message that onFailure takes is bound
    // here.
    const auto stopped = [onFailure = std::move(onFailure)] { onFailure("the microphone stopped sending sound."); };
    switch (input_->open(std::move(onSamples), stopped)) {
      case MicrophoneInput::Opened::yes: return;
      case MicrophoneInput::Opened::noDevice: throw DictationError(DictationError::Case::noMicrophone);
      case MicrophoneInput::Opened::unsupportedFormat:
        throw DictationError(DictationError::Case::failed,
                             "the microphone can't record sound the way speech recognition needs it (16 kHz, mono).");
      case MicrophoneInput::Opened::failed: break;
    }
    // Outside the switch, so a failed open can't return as if sound were flowing.
    throw DictationError(DictationError::Case::failed, "the microphone could not be opened.");
  }

  void close() override {
    if (input_) input_->close();
  }

 private:
  std::unique_ptr<MicrophoneInput> input_;
};

}  // namespace

std::unique_ptr<AudioSource> makeMicrophone() { return std::make_unique<Microphone>(); }

}  // namespace orvik
