#include "Voice/OnDeviceRecognition.hpp"

#include <QCoroFuture>
#include <QFile>
#include <QLocale>
#include <QObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include <pocketsphinx.h>

#include "Voice/DictationError.hpp"
#include "Voice/DictationPolicy.hpp"

namespace orvik {

namespace fs = std::filesystem;
using sundrelane::DictationError;

namespace {

// The model of the pocketsphinx-en-us package; nothing is fetched.
const fs::path modelFolder = "/usr/share/pocketsphinx/model/en-us";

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

using Mode = OnDeviceDecoding::Mode;

struct DecoderFree {
  void operator()(ps_decoder_t* decoder) const { ps_free(decoder); }
};
using Decoder = std::unique_ptr<ps_decoder_t, DecoderFree>;

std::string languageName(const std::string& locale) {
  const QString name = QLocale(QString::fromStdString(locale)).nativeLanguageName();
  return name.isEmpty() ? locale : name.toStdString();
}

bool recognises(const std::string& locale) {
  return QLocale(QString::fromStdString(locale)).language() == QLocale::English;
}

// The decoder's configuration. `dictionary` and `languageModel` are file paths; without a language model no
// search is set up (the keyphrase search is added after).
Decoder makeDecoder(const fs::path& dictionary, const std::optional<fs::path>& languageModel) {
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
Decoder makeSpotter() {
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
  Decoder decoder = makeDecoder(dictionaryFile.toStdString(), std::nullopt);
  if (!decoder || ps_set_kws(decoder.get(), "wake", phraseFile.toUtf8().constData()) < 0 ||
      ps_set_search(decoder.get(), "wake") < 0)
    return nullptr;
  return decoder;
}

bool modelInstalled(Mode mode) {
  std::error_code error;
  const auto has = [&error](const fs::path& file) { return fs::exists(file, error); };
  return has(modelFolder / "en-us" / "mdef") &&
         (mode == Mode::keyphrases || (has(modelFolder / "cmudict-en-us.dict") && has(modelFolder / "en-us.lm.bin")));
}

}  // namespace

// The decoder and what it has heard. Only the decoding thread touches it, apart from `wanted`.
struct Decoding {
  explicit Decoding(Mode mode) : mode(mode) {}

  // Whether the decoder is ready; loads it the first time.
  bool load() {
    if (!decoder)
      decoder = mode == Mode::dictation
                    ? makeDecoder(modelFolder / "cmudict-en-us.dict", modelFolder / "en-us.lm.bin")
                    : makeSpotter();
    return decoder != nullptr;
  }

  void begin() {
    if (inUtterance) ps_end_utt(decoder.get());
    inUtterance = ps_start_utt(decoder.get()) >= 0;
    committed.clear();
    sent.clear();
    samples = 0;
    sincePartial = 0;
    speaking = false;
  }

  // Decodes `sound`; what is new to say, if anything.
  std::optional<Recogniser::Result> take(const std::vector<std::int16_t>& sound) {
    if (!inUtterance) return std::nullopt;
    ps_process_raw(decoder.get(), sound.data(), sound.size(), FALSE, FALSE);
    samples += static_cast<long long>(sound.size());
    sincePartial += static_cast<long long>(sound.size());
    if (mode == Mode::keyphrases) {
      const std::string spotted = hypothesis();
      if (spotted.empty()) return std::nullopt;
      // A fresh utterance, so the same phrase is not spotted again.
      restart();
      return Recogniser::Result{spotted, seconds(), false, std::nullopt};
    }
    const bool inSpeech = ps_get_in_speech(decoder.get()) != 0;
    if (speaking && !inSpeech) {
      // A pause: the stretch of speech is closed and kept, and the next one decodes from fresh.
      ps_end_utt(decoder.get());
      append(hypothesis());
      inUtterance = ps_start_utt(decoder.get()) >= 0;
      speaking = false;
      return sayIfNew(committed);
    }
    speaking = inSpeech;
    if (sincePartial < partialEvery) return std::nullopt;
    return sayIfNew(joined(hypothesis()));
  }

  // Ends the sound: the final transcript.
  Recogniser::Result finish() {
    if (inUtterance) ps_end_utt(decoder.get());
    inUtterance = false;
    append(hypothesis());
    return Recogniser::Result{committed.empty() ? std::nullopt : std::optional(committed), seconds(), true,
                              std::nullopt};
  }

  std::string hypothesis() const {
    const char* text = ps_get_hyp(decoder.get(), nullptr);
    return text == nullptr ? std::string() : std::string(text);
  }
  std::string joined(const std::string& current) const {
    if (committed.empty()) return current;
    return current.empty() ? committed : committed + " " + current;
  }
  void append(const std::string& stretch) { committed = joined(stretch); }
  void restart() {
    ps_end_utt(decoder.get());
    inUtterance = ps_start_utt(decoder.get()) >= 0;
  }
  double seconds() const { return static_cast<double>(samples) / AudioSource::sampleRate; }
  std::optional<Recogniser::Result> sayIfNew(const std::string& text) {
    sincePartial = 0;
    if (text.empty() || text == sent) return std::nullopt;
    sent = text;
    return Recogniser::Result{text, seconds(), false, std::nullopt};
  }

  const Mode mode;
  Decoder decoder;
  bool inUtterance = false;
  bool speaking = false;  // the decoder heard speech in the current stretch
  std::string committed;  // the finished stretches, joined by spaces
  std::string sent;       // the last text handed over
  long long samples = 0;
  long long sincePartial = 0;
  // The recognition whose sound is wanted; sound and results of any other are dropped.
  std::atomic<std::uint64_t> wanted{0};
};

// What the recogniser and the spotter share: the sound source, the decoding thread and the way back to the
// main thread.
class OnDeviceListening {
 public:
  OnDeviceListening(Mode mode, AudioSourceMaker makeSource)
      : makeSource_(std::move(makeSource)), decoding_(std::make_shared<Decoding>(mode)) {
    // One thread: the sound is decoded in the order it came.
    pool_.setMaxThreadCount(1);
  }

  ~OnDeviceListening() {
    cancel();
    pool_.clear();
    pool_.waitForDone();
  }

  QCoro::Task<> start(std::string locale, Recogniser::OnResult deliver) {
    cancel();
    // Linux asks no permission for speech or the microphone: both count as granted, and a microphone that
    // cannot be opened says so when it is opened.
    if (auto problem = sundrelane::DictationPolicy::problem(
            true, true, recognises(locale) && modelInstalled(decoding_->mode), languageName(locale)))
      throw *problem;
    const std::uint64_t generation = generation_;
    const std::weak_ptr<bool> alive = alive_;
    const std::shared_ptr<Decoding> decoding = decoding_;
    // Named, not a temporary of the awaited call: this compiler destroys such temporaries twice.
    QFuture<bool> loading = QtConcurrent::run(&pool_, [decoding] { return decoding->load(); });
    const bool loaded = co_await loading;
    if (!alive.lock()) co_return;
    if (!loaded) throw DictationError(DictationError::Case::recognizerUnavailable);
    // Cancelled while the model loaded: nothing opens.
    if (generation != generation_) co_return;
    std::unique_ptr<AudioSource> source = makeSource_();
    post([](Decoding& decoding) { decoding.begin(); });
    source->open([this](std::vector<std::int16_t> sound) { heard(std::move(sound)); },
                 [this, generation](const std::string& message) {
                   if (generation != generation_ || !deliver_) return;
                   Recogniser::OnResult deliver = deliver_;
                   deliver(Recogniser::Result{std::nullopt, 0, false, message});
                 });
    source_ = std::move(source);
    deliver_ = std::move(deliver);
  }

  void finish() {
    if (!source_) return;
    source_->close();
    source_.reset();
    post([this](Decoding& decoding) { back(decoding.finish()); });
  }

  void cancel() {
    decoding_->wanted = ++generation_;
    deliver_ = nullptr;
    if (source_) source_->close();
    source_.reset();
  }

  void afterDecoding(std::function<void()> then) {
    pool_.start([this, then = std::move(then)] { QMetaObject::invokeMethod(&receiver_, then, Qt::QueuedConnection); });
  }

 private:
  void heard(std::vector<std::int16_t> sound) {
    post([this, sound = std::move(sound)](Decoding& decoding) {
      if (auto result = decoding.take(sound)) back(std::move(*result));
    });
  }

  // Runs `work` on the decoding thread, unless the recognition is over by then.
  void post(std::function<void(Decoding&)> work) {
    pool_.start([decoding = decoding_, generation = generation_, work = std::move(work)] {
      if (decoding->wanted == generation) work(*decoding);
    });
  }

  // From the decoding thread: hands `result` to the caller on the main thread, unless the recognition is
  // over by then. What is still queued when this goes is dropped with the receiver.
  void back(Recogniser::Result result) {
    QMetaObject::invokeMethod(
        &receiver_,
        [this, generation = decoding_->wanted.load(), result = std::move(result)]() mutable {
          if (generation != generation_ || !deliver_) return;
          // The caller may cancel from inside.
          Recogniser::OnResult deliver = deliver_;
          deliver(std::move(result));
        },
        Qt::QueuedConnection);
  }

  AudioSourceMaker makeSource_;
  std::shared_ptr<Decoding> decoding_;
  std::unique_ptr<AudioSource> source_;
  Recogniser::OnResult deliver_;
  std::uint64_t generation_ = 0;
  QObject receiver_;  // the main thread's end of the results
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  QThreadPool pool_;  // last: waited for first
};

OnDeviceDecoding::OnDeviceDecoding(Mode mode, AudioSourceMaker makeSource)
    : listening_(std::make_unique<OnDeviceListening>(mode, std::move(makeSource))) {}

OnDeviceDecoding::~OnDeviceDecoding() = default;

void OnDeviceDecoding::afterDecoding(std::function<void()> then) { listening_->afterDecoding(std::move(then)); }

OnDeviceRecogniser::OnDeviceRecogniser(AudioSourceMaker makeSource)
    : OnDeviceDecoding(Mode::dictation, std::move(makeSource)) {}

QCoro::Task<> OnDeviceRecogniser::start(std::string locale, OnResult onResult) {
  return listening_->start(std::move(locale), std::move(onResult));
}

void OnDeviceRecogniser::finish() { listening_->finish(); }
void OnDeviceRecogniser::cancel() { listening_->cancel(); }

OnDeviceSpotter::OnDeviceSpotter(AudioSourceMaker makeSource)
    : OnDeviceDecoding(Mode::keyphrases, std::move(makeSource)) {}

QCoro::Task<> OnDeviceSpotter::start(std::string locale, OnResult onResult) {
  return listening_->start(std::move(locale), [onResult = std::move(onResult)](Recogniser::Result result) {
    const bool ended = result.final || result.error;
    onResult({std::move(result.text), ended, std::move(result.error)});
  });
}

void OnDeviceSpotter::cancel() { listening_->cancel(); }

}  // namespace orvik
