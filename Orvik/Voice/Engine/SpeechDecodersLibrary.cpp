// The voice's recogniser library (see Voice/VoiceEngine.hpp): every use of pocketsphinx, built as a library
// of its own that the app loads when a recognition first starts, apart from the audio library, which the
// setup checklist loads to learn of a microphone. Only Qt's and pocketsphinx are linked here; nothing of the
// app's.
#include "Voice/Engine/VoiceEngineParts.hpp"

namespace orvik::engine {

namespace {

class Decoders final : public SpeechDecoders {
 public:
  std::unique_ptr<SpeechDecoder> makeDecoder(SpeechDecoder::Mode mode, const std::filesystem::path& modelFolder) override {
    return engine::makeDecoder(mode, modelFolder);
  }
};

}  // namespace

}  // namespace orvik::engine

extern "C" __attribute__((visibility("default"))) orvik::SpeechDecoders* orvikSpeechDecoders(int version) {
  static orvik::engine::Decoders decoders;
  return version == orvik::voiceEngineVersion ? &decoders : nullptr;
}
