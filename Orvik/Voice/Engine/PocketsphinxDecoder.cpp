#include <QFile>
#include <QTemporaryDir>

#include <utility>

#include <pocketsphinx.h>

#include "Voice/AudioSource.hpp"
#include "Voice/Engine/VoiceEngineParts.hpp"

namespace orvik::engine {

namespace fs = std::filesystem;

namespace {

using Mode = SpeechDecoder::Mode;
using Heard = SpeechDecoder::Heard;

// A partial transcript costs more the longer the utterance: one at most per this much sound.
constexpr long long partialEvery = AudioSource::sampleRate * 3 / 10;

// Spotting a phrase below this likelihood is a miss. Lower values hear more and mistake more.
constexpr const char* keyphraseThreshold = "1e-20";

struct Pronunciation {
  const char* word;
  const char* phones;
};
// The greetings and the name's spellings (all of them accepted by the wake phrase's test), in the model's
// phone set. The spellings stand for the ways the name is said.
constexpr Pronunciation greetings[] = {{"hey", "HH EY"}, {"hi", "HH AY"}, {"okay", "OW K EY"}};
constexpr Pronunciation names[] = {
    {"orvik", "AO R V IH K"}, {"arvik", "AA R V IH K"},  {"orvick", "OW R V IH K"},
    {"orvek", "AO R V EH K"}, {"orwick", "AO R W IH K"},
};

struct DecoderFree {
  void operator()(ps_decoder_t* decoder) const { ps_free(decoder); }
};
using Decoder = std::unique_ptr<ps_decoder_t, DecoderFree>;

// The decoder's configuration. `dictionary` and `languageModel` are file paths; without a language model no
// search is set up (the keyphrase search is added after).
Decoder makeDecoder(const fs::path& modelFolder, const fs::path& dictionary, const std::optional<fs::path>& languageModel) {
  cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (modelFolder / "en-us").c_str(), "-dict",
                                 dictionary.c_str(), "-logfn", "/dev/null", nullptr);
  if (config == nullptr) return nullptr;
  if (languageModel) cmd_ln_set_str_r(config, "-lm", languageModel->c_str());
  Decoder decoder(ps_init(config));
  cmd_ln_free_r(config);
  return decoder;
}

bool writeFile(const QString& path, const std::string& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text.data(), static_cast<qint64>(text.size())) ==
                                                static_cast<qint64>(text.size());
}

// The keyphrase decoder: a dictionary of our own entries only, and one phrase per greeting and spelling.
Decoder makeSpotter(const fs::path& modelFolder) {
  std::string dictionary;
  std::string phrases;
  for (const auto& greeting : greetings) {
    dictionary += std::string(greeting.word) + " " + greeting.phones + "\n";
    for (const auto& name : names)
      phrases += std::string(greeting.word) + " " + name.word + " /" + keyphraseThreshold + "/\n";
  }
  for (const auto& name : names) dictionary += std::string(name.word) + " " + name.phones + "\n";
  const QTemporaryDir folder;
  if (!folder.isValid()) return nullptr;
  const QString dictionaryFile = folder.filePath(QStringLiteral("wake.dict"));
  const QString phraseFile = folder.filePath(QStringLiteral("wake.kws"));
  if (!writeFile(dictionaryFile, dictionary) || !writeFile(phraseFile, phrases)) return nullptr;
  Decoder decoder = makeDecoder(modelFolder, dictionaryFile.toStdString(), std::nullopt);
  if (!decoder || ps_set_kws(decoder.get(), "wake", phraseFile.toUtf8().constData()) < 0 ||
      ps_set_search(decoder.get(), "wake") < 0)
    return nullptr;
  return decoder;
}

// The decoder and what it has heard.
class Pocketsphinx final : public SpeechDecoder {
 public:
  Pocketsphinx(Mode mode, fs::path modelFolder) : mode_(mode), modelFolder_(std::move(modelFolder)) {}

  bool load() override {
    if (!decoder_)
      decoder_ = mode_ == Mode::dictation ? makeDecoder(modelFolder_, modelFolder_ / "cmudict-en-us.dict",
                                                        modelFolder_ / "en-us.lm.bin")
                                          : makeSpotter(modelFolder_);
    return decoder_ != nullptr;
  }

  void begin() override {
    if (inUtterance_) ps_end_utt(decoder_.get());
    inUtterance_ = ps_start_utt(decoder_.get()) >= 0;
    committed_.clear();
    sent_.clear();
    samples_ = 0;
    sincePartial_ = 0;
    speaking_ = false;
  }

  std::optional<Heard> take(const std::vector<std::int16_t>& sound) override {
    if (!inUtterance_) return std::nullopt;
    ps_process_raw(decoder_.get(), sound.data(), sound.size(), FALSE, FALSE);
    samples_ += static_cast<long long>(sound.size());
    sincePartial_ += static_cast<long long>(sound.size());
    if (mode_ == Mode::keyphrases) {
      const std::string spotted = hypothesis();
      if (spotted.empty()) return std::nullopt;
      // A fresh utterance, so the same phrase is not spotted again.
      restart();
      return Heard{spotted, seconds()};
    }
    const bool inSpeech = ps_get_in_speech(decoder_.get()) != 0;
    if (speaking_ && !inSpeech) {
      // A pause: the stretch of speech is closed and kept, and the next one decodes from fresh.
      ps_end_utt(decoder_.get());
      append(hypothesis());
      inUtterance_ = ps_start_utt(decoder_.get()) >= 0;
      speaking_ = false;
      return sayIfNew(committed_);
    }
    speaking_ = inSpeech;
    if (sincePartial_ < partialEvery) return std::nullopt;
    return sayIfNew(joined(hypothesis()));
  }

  Heard finish() override {
    if (inUtterance_) ps_end_utt(decoder_.get());
    inUtterance_ = false;
    append(hypothesis());
    return Heard{committed_, seconds()};
  }

 private:
  std::string hypothesis() const {
    const char* text = ps_get_hyp(decoder_.get(), nullptr);
    return text == nullptr ? std::string() : std::string(text);
  }
  std::string joined(const std::string& current) const {
    if (committed_.empty()) return current;
    return current.empty() ? committed_ : committed_ + " " + current;
  }
  void append(const std::string& stretch) { committed_ = joined(stretch); }
  void restart() {
    ps_end_utt(decoder_.get());
    inUtterance_ = ps_start_utt(decoder_.get()) >= 0;
  }
  double seconds() const { return static_cast<double>(samples_) / AudioSource::sampleRate; }
  std::optional<Heard> sayIfNew(const std::string& text) {
    sincePartial_ = 0;
    if (text.empty() || text == sent_) return std::nullopt;
    sent_ = text;
    return Heard{text, seconds()};
  }

  const Mode mode_;
  const fs::path modelFolder_;
  Decoder decoder_;
  bool inUtterance_ = false;
  bool speaking_ = false;  // the decoder heard speech in the current stretch
  std::string committed_;  // the finished stretches, joined by spaces
  std::string sent_;       // the last text handed over
  long long samples_ = 0;
  long long sincePartial_ = 0;
};

}  // namespace

std::unique_ptr<SpeechDecoder> makeDecoder(Mode mode, const fs::path& modelFolder) {
  return std::make_unique<Pocketsphinx>(mode, modelFolder);
}

}  // namespace orvik::engine
