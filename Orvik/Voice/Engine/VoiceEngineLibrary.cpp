// The voice's audio library (see Voice/VoiceEngine.hpp): every use of Qt Multimedia and speech-dispatcher,
// built as a library of its own that the app loads the first time the voice needs one. Only Qt's and those
// libraries are linked here; nothing of the app's.
#include "Voice/Engine/VoiceEngineParts.hpp"

namespace orvik::engine {

namespace {

class Engine final : public VoiceEngine {
 public:
  std::unique_ptr<MicrophoneInput> makeMicrophone() override { return engine::makeMicrophone(); }
  bool hasAudioInput() override { return engine::hasAudioInput(); }
  std::unique_ptr<QObject> watchAudioInputs(std::function<void()> changed) override {
    return engine::watchAudioInputs(std::move(changed));
  }
  std::unique_ptr<Synthesiser> makeSynthesiser(std::function<bool(const std::string&)> plainName) override {
    return engine::makeSynthesiser(std::move(plainName));
  }
};

}  // namespace

}  // namespace orvik::engine

extern "C" __attribute__((visibility("default"))) orvik::VoiceEngine* orvikVoiceEngine(int version) {
  static orvik::engine::Engine engine;
  return version == orvik::voiceEngineVersion ? &engine : nullptr;
}
