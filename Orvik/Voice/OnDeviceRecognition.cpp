#include "Voice/OnDeviceRecognition.hpp"

#include <QCoroFuture>
#include <QLocale>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "Voice/DictationError.hpp"
#include "Voice/DictationPolicy.hpp"
#include "Voice/VoiceEngine.hpp"

namespace orvik {

namespace fs = std::filesystem;
using sundrelane::DictationError;

namespace {

// The model of the pocketsphinx-en-us package; nothing is fetched.
const fs::path modelFolder = "/usr/share/pocketsphinx/model/en-us";

using Mode = OnDeviceDecoding::Mode;

std::string languageName(const std::string& locale) {
  const QString name = QLocale(QString::fromStdString(locale)).nativeLanguageName();
  return name.isEmpty() ? locale : name.toStdString();
}

bool recognises(const std::string& locale) {
  return QLocale(QString::fromStdString(locale)).language() == QLocale::English;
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

  enum class Loaded { yes, noModel, noLibrary };
  // Whether the decoder is ready; loads the recogniser's library, makes the decoder and loads its model the
  // first time.
  Loaded load() {
    if (!decoder) {
      SpeechDecoders* decoders = speechDecoders();
      if (decoders == nullptr) return Loaded::noLibrary;
      decoder = decoders->makeDecoder(mode, modelFolder);
    }
    return decoder->load() ? Loaded::yes : Loaded::noModel;
  }

  void begin() { decoder->begin(); }

  // Decodes `sound`; what is new to say, if anything.
  std::optional<Recogniser::Result> take(const std::vector<std::int16_t>& sound) {
    std::optional<SpeechDecoder::Heard> heard = decoder->take(sound);
    if (!heard) return std::nullopt;
    return Recogniser::Result{std::move(heard->text), heard->end, false, std::nullopt};
  }

  // Ends the sound: the final transcript.
  Recogniser::Result finish() {
    SpeechDecoder::Heard heard = decoder->finish();
    return Recogniser::Result{heard.text.empty() ? std::nullopt : std::optional(std::move(heard.text)), heard.end,
                              true, std::nullopt};
  }

  const Mode mode;
  std::unique_ptr<SpeechDecoder> decoder;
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
    if (voiceEngine() == nullptr) throw DictationError(DictationError::Case::failed, voiceEngineMissing);
    const std::shared_ptr<Decoding> decoding = decoding_;
    // Named, not a temporary of the awaited call: this compiler destroys such temporaries twice.
    QFuture<Decoding::Loaded> loading = QtConcurrent::run(&pool_, [decoding] { return decoding->load(); });
    const Decoding::Loaded loaded = co_await loading;
    if (!alive.lock()) co_return;
    if (loaded == Decoding::Loaded::noLibrary) throw DictationError(DictationError::Case::failed, voiceEngineMissing);
    if (loaded == Decoding::Loaded::noModel) throw DictationError(DictationError::Case::recognizerUnavailable);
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
