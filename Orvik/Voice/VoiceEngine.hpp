#pragma once

// The seam between the voice and the libraries it listens and speaks through: Qt Multimedia (the
// microphone), speech-dispatcher (reading aloud) and pocketsphinx (recognition). Those live in two libraries
// of their own (Engine/): the audio one (libOrvikVoiceEngine.so), loaded the first time the voice needs the
// microphone or the speech service, and the recogniser (libOrvikSpeechDecoders.so), loaded when a recognition
// first starts. So a run that never speaks nor listens never maps them, nor opens a connection to the sound
// server, and asking whether there is a microphone maps no recogniser. Only plain values, our own interfaces
// and virtual calls cross the seam; the libraries hold no copy of the app's code.

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Synthesiser.hpp"

namespace orvik {

// The desktop's default audio input, recording 16 kHz mono signed 16-bit samples. Main thread only.
class MicrophoneInput {
 public:
  enum class Opened { yes, noDevice, unsupportedFormat, failed };
  using OnSamples = std::function<void(std::vector<std::int16_t> samples)>;

  virtual ~MicrophoneInput() = default;
  // Starts recording: the samples come on the main thread to `onSamples`; `onStopped` says the device
  // stopped after it opened (unplugged, taken away), with nothing after it.
  virtual Opened open(OnSamples onSamples, std::function<void()> onStopped) = 0;
  // Stops recording at once; no samples come after it. Nothing when closed.
  virtual void close() = 0;
};

// The recogniser on this computer, over the model in one folder. One thread at a time.
class SpeechDecoder {
 public:
  // Dictation takes everything said; keyphrases spots the wake phrase only.
  enum class Mode { dictation, keyphrases };
  // What was heard: the whole transcript since begin() (or the phrase spotted), and where it ends in
  // seconds from the start of the sound.
  struct Heard {
    std::string text;
    double end = 0;
  };

  virtual ~SpeechDecoder() = default;
  // Whether the model is ready; loads it the first time (seconds).
  virtual bool load() = 0;
  // Starts a new recognition.
  virtual void begin() = 0;
  // Decodes `sound` (16 kHz mono): what is new to say, if anything.
  virtual std::optional<Heard> take(const std::vector<std::int16_t>& sound) = 0;
  // Ends the sound: the final transcript (empty text when nothing was heard).
  virtual Heard finish() = 0;
};

// The audio library's side. Main thread only.
class VoiceEngine {
 public:
  virtual std::unique_ptr<MicrophoneInput> makeMicrophone() = 0;
  // Whether the system lists an audio input.
  virtual bool hasAudioInput() = 0;
  // Calls `changed` on the main thread whenever the system's audio inputs change, while the object lives.
  virtual std::unique_ptr<QObject> watchAudioInputs(std::function<void()> changed) = 0;
  // The speech service's synthesiser (see makeSpeechDispatcherSynthesiser); only names for which
  // `plainName` holds are shown or handed back to the service.
  virtual std::unique_ptr<Synthesiser> makeSynthesiser(std::function<bool(const std::string&)> plainName) = 0;

 protected:
  ~VoiceEngine() = default;
};

// The recogniser library's side. Any thread.
class SpeechDecoders {
 public:
  // A decoder over the model in `modelFolder` (not loaded yet).
  virtual std::unique_ptr<SpeechDecoder> makeDecoder(SpeechDecoder::Mode mode, const std::filesystem::path& modelFolder) = 0;

 protected:
  ~SpeechDecoders() = default;
};

// Each library's one exported function, with C linkage: its side when it was built against the same
// `voiceEngineVersion` as the caller, else nothing. Raise the version with any change above.
inline constexpr int voiceEngineVersion = 3;
inline constexpr const char* voiceEngineEntry = "orvikVoiceEngine";
inline constexpr const char* voiceEngineFileName = "libOrvikVoiceEngine.so";
inline constexpr const char* speechDecodersEntry = "orvikSpeechDecoders";
inline constexpr const char* speechDecodersFileName = "libOrvikSpeechDecoders.so";

// The audio side, its library loaded on the first call from Modules::libraryPath; nothing when it cannot be
// loaded (the reason said once on standard error, and not tried again). Main thread only.
VoiceEngine* voiceEngine();
// Whether voiceEngine() was called and could not load the library. Loads nothing.
bool voiceEngineFailed() noexcept;
// The recogniser, loaded as voiceEngine() is. Any thread: it is best loaded off the main thread, as it maps
// several large libraries.
SpeechDecoders* speechDecoders();

// What the user is told when either library cannot be loaded, after the feature's own opening words.
inline constexpr const char* voiceEngineMissing =
    "a part of Orvik that listens and speaks is missing or damaged. Reinstalling Orvik should repair it.";

}  // namespace orvik
