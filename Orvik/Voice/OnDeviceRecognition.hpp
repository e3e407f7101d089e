#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Voice/AudioSource.hpp"
#include "Voice/KeyphraseSpotter.hpp"
#include "Voice/Recogniser.hpp"
#include "Voice/VoiceEngine.hpp"

namespace orvik {

// Where a recognition's sound comes from; each start opens a new source.
using AudioSourceMaker = std::function<std::unique_ptr<AudioSource>()>;

class OnDeviceListening;

// What the two engines below share: the model, a thread of their own that decodes the sound in the order it
// came, and the way back to the main thread. English only: for another language, or without the model, start
// throws onDeviceUnavailable. The voice library and the model load at the first start and stay for the run;
// without the library start throws failed. Main thread only.
class OnDeviceDecoding {
 public:
  using Mode = SpeechDecoder::Mode;

  // Calls `then` on the main thread once the sound handed over so far is decoded and its results delivered.
  void afterDecoding(std::function<void()> then);

 protected:
  OnDeviceDecoding(Mode mode, AudioSourceMaker makeSource);
  ~OnDeviceDecoding();

  std::unique_ptr<OnDeviceListening> listening_;
};

// Speech recognition on this computer with the packaged US English model, for dictation: partial transcripts
// (at most one per 0.3 seconds of sound, as each costs more the longer the utterance) and the final one come to
// the main thread. Each transcript holds everything heard since start.
class OnDeviceRecogniser final : public Recogniser, public OnDeviceDecoding {
 public:
  explicit OnDeviceRecogniser(AudioSourceMaker makeSource = makeMicrophone);

  QCoro::Task<> start(std::string locale, OnResult onResult) override;
  void finish() override;
  void cancel() override;
};

// Spots the wake phrase on this computer: a greeting ("hey", "hi", "okay") followed by the name in one of its
// spellings, each with our own pronunciation. Every spotted phrase comes to the main thread as its text; the
// listening never ends by itself unless the microphone fails.
class OnDeviceSpotter final : public KeyphraseSpotter, public OnDeviceDecoding {
 public:
  explicit OnDeviceSpotter(AudioSourceMaker makeSource = makeMicrophone);

  QCoro::Task<> start(std::string locale, OnResult onResult) override;
  void cancel() override;
};

}  // namespace orvik
