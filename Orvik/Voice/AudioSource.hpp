#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

// Sound for speech recognition: 16 kHz mono signed 16-bit samples, from the microphone in the app and from
// recordings in tests. Main thread only.
class AudioSource {
 public:
  static constexpr int sampleRate = 16000;
  // The samples recorded since the last call, on the main thread.
  using OnSamples = std::function<void(std::vector<std::int16_t> samples)>;
  // The device stopped recording after it opened (unplugged, taken away); nothing comes after it.
  using OnFailure = std::function<void(const std::string& message)>;

  virtual ~AudioSource() = default;

  // Starts recording. Throws DictationError: noMicrophone when there is no input device, failed when it
  // cannot be opened.
  virtual void open(OnSamples onSamples, OnFailure onFailure) = 0;
  // Stops recording at once; no samples come after it. Nothing when closed.
  virtual void close() = 0;
};

// The desktop's default audio input, through Qt Multimedia.
std::unique_ptr<AudioSource> makeMicrophone();

}  // namespace orvik
