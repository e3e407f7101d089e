#pragma once

// The parts of the voice's two libraries (see Voice/VoiceEngine.hpp), one source each.

#include "Voice/VoiceEngine.hpp"

namespace orvik::engine {

std::unique_ptr<MicrophoneInput> makeMicrophone();
bool hasAudioInput();
std::unique_ptr<QObject> watchAudioInputs(std::function<void()> changed);
std::unique_ptr<SpeechDecoder> makeDecoder(SpeechDecoder::Mode mode, const std::filesystem::path& modelFolder);
std::unique_ptr<Synthesiser> makeSynthesiser(std::function<bool(const std::string&)> plainName);

}  // namespace orvik::engine
