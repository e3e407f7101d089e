// Recognition of real speech: sentences spoken by espeak-ng, made 16 kHz mono by sox, fed to the on-device
// recogniser and wake phrase spotter through a stand-in for the microphone.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FakeTimers.hpp"
#include "Voice/OnDeviceRecognition.hpp"
#include "Voice/RecognisingDictation.hpp"
#include "Voice/WakeListener.hpp"

namespace spoken_audio_tests {

using namespace orvik;
using sundrelane::DictationError;

// Decoding takes real time; these only keep a broken run from hanging.
constexpr int hangGuardMs = 20000;

// The samples of a 16-bit PCM WAV file: those of its "data" chunk.
std::vector<std::int16_t> readWav(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  qsizetype at = 12;  // after "RIFF", the size and "WAVE"
  while (at + 8 <= bytes.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.constData() + at + 4, 4);
    if (bytes.mid(at, 4) == "data") {
      const auto count = std::min<qsizetype>(size, bytes.size() - at - 8) / 2;
      std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
      std::memcpy(samples.data(), bytes.constData() + at + 8, static_cast<std::size_t>(count) * 2);
      return samples;
    }
    at += 8 + size + (size % 2);
  }
  return {};
}

// Speaks `sentence` into a 16 kHz mono WAV file with half a second of silence either side; empty when the
// tools failed.
std::vector<std::int16_t> spoken(const QTemporaryDir& folder, const std::string& sentence) {
  static int made = 0;
  const QString raw = folder.filePath(QStringLiteral("spoken-%1.wav").arg(made));
  const QString wav = folder.filePath(QStringLiteral("spoken-%1-16k.wav").arg(made++));
  // One of espeak-ng's Klatt voices: its plain voice is barely understood by the recogniser at all.
  if (QProcess::execute(QStringLiteral("espeak-ng"), {"-v", "en-us+klatt2", "-s", "130", "-w", raw,
                                                      QString::fromStdString(sentence)}) != 0 ||
      QProcess::execute(QStringLiteral("sox"), {raw, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer",
                                                wav, "pad", "0.5", "0.5"}) != 0)
    return {};
  return readWav(wav);
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Word-level edit distance: substitutions, insertions and deletions against the reference.
std::size_t wordErrors(const std::vector<std::string>& reference, const std::vector<std::string>& heard) {
  std::vector<std::size_t> row(heard.size() + 1);
  for (std::size_t j = 0; j < row.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= reference.size(); ++i) {
    std::vector<std::size_t> next(row.size());
    next[0] = i;
    for (std::size_t j = 1; j <= heard.size(); ++j)
      next[j] = std::min({row[j - 1] + (reference[i - 1] == heard[j - 1] ? 0 : 1), next[j - 1] + 1, row[j] + 1});
    row = std::move(next);
  }
  return row.back();
}

// The microphone's stand-in: hands over what the test plays, in the microphone's pieces of 1024 samples.
struct Sound {
  int opens = 0;
  AudioSource::OnSamples listener;

  void play(const std::vector<std::int16_t>& samples) const {
    for (std::size_t at = 0; at < samples.size() && listener; at += 1024)
      listener({samples.begin() + static_cast<std::ptrdiff_t>(at),
                samples.begin() + static_cast<std::ptrdiff_t>(std::min(at + 1024, samples.size()))});
  }

  AudioSourceMaker maker() {
    return [this] {
      class Source final : public AudioSource {
       public:
        explicit Source(Sound& sound) : sound_(sound) {}
        void open(OnSamples onSamples, OnFailure) override {
          ++sound_.opens;
          sound_.listener = std::move(onSamples);
        }
        void close() override { sound_.listener = nullptr; }

       private:
        Sound& sound_;
      };
      return std::make_unique<Source>(*this);
    };
  }
};

class SpokenAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"espeak-ng", "sox"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        GTEST_SKIP() << tool << " is not installed (scripts/setup installs it); no speech to recognise.";
    ASSERT_TRUE(folder.isValid());
  }

  // Waits until what was played so far is decoded and its results are in.
  template <typename Engine>
  void decoded(Engine& engine) {
    bool done = false;
    engine.afterDecoding([&done] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, hangGuardMs));
  }

  QTemporaryDir folder;
  Sound sound;
  std::shared_ptr<test::FakeTimers::Clock> clock = std::make_shared<test::FakeTimers::Clock>();
};

// A dictation over the recogniser, with what reached its caller.
struct Dictating {
  explicit Dictating(Sound& sound, std::shared_ptr<test::FakeTimers::Clock> clock)
      : recogniser(std::make_shared<OnDeviceRecogniser>(sound.maker())),
        session(recogniser, std::make_shared<test::FakeTimers>(std::move(clock))) {}

  // Starts the session; `started` once it listens.
  void start(std::vector<std::string>& texts, std::vector<std::optional<DictationError>>& ends, bool& started) {
    [](RecognisingDictation& session, std::vector<std::string>& texts,
       std::vector<std::optional<DictationError>>& ends, bool& started) -> QCoro::Task<> {
      // Named, not temporaries of the awaited call: this compiler destroys such temporaries twice.
      DictationSession::OnText onText = [&texts](const std::string& text) { texts.push_back(text); };
      DictationSession::OnEnd onEnd = [&ends](std::optional<DictationError> error) { ends.push_back(std::move(error)); };
      co_await session.start("en-US", std::move(onText), std::move(onEnd));
      started = true;
    }(session, texts, ends, started);
  }

  // Starts a session and waits until it listens; its texts and end go to `texts` and `ends`.
  void listen() {
    texts.clear();
    ends.clear();
    started = false;
    start(texts, ends, started);
    ASSERT_TRUE(QTest::qWaitFor([this] { return started; }, hangGuardMs));
  }
  // Stops the session and waits for its end.
  void stop() {
    session.stop();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ends.empty(); }, hangGuardMs));
  }

  std::shared_ptr<OnDeviceRecogniser> recogniser;
  RecognisingDictation session;
  std::vector<std::string> texts;
  std::vector<std::optional<DictationError>> ends;
  bool started = false;
};

TEST_F(SpokenAudioTest, SpokenSentencesArriveAsTextAndStopEndsWithTheTextSoFar) {
  const std::vector<std::string> sentences = {
      "the weather is nice today", "please call my mother tomorrow", "what time is it",
      "send the report to the team", "turn off the lights in the kitchen",
  };
  Dictating dictating(sound, clock);
  std::size_t errors = 0;
  std::size_t words = 0;
  std::printf("  %-36s | %s\n", "spoken", "heard");
  for (const std::string& sentence : sentences) {
    SCOPED_TRACE(sentence);
    const std::vector<std::int16_t> samples = spoken(folder, sentence);
    ASSERT_FALSE(samples.empty());
    ASSERT_NO_FATAL_FAILURE(dictating.listen());
    sound.play(samples);
    decoded(*dictating.recogniser);
    // Text comes while the speaker is still going, before any stop.
    EXPECT_FALSE(dictating.texts.empty());
    ASSERT_NO_FATAL_FAILURE(dictating.stop());
    EXPECT_EQ(dictating.ends, std::vector<std::optional<DictationError>>{std::nullopt});
    EXPECT_FALSE(sound.listener);  // the microphone closed
    ASSERT_FALSE(dictating.texts.empty());
    const std::string& heard = dictating.texts.back();
    errors += wordErrors(wordsOf(sentence), wordsOf(heard));
    words += wordsOf(sentence).size();
    std::printf("  %-36s | %s\n", sentence.c_str(), heard.c_str());
  }
  const double rate = static_cast<double>(errors) / static_cast<double>(words);
  std::printf("  word error rate: %zu of %zu words, %.0f%%\n", errors, words, rate * 100);
  // Broken sound (wrong rate or sample form) is heard as noise: nearly every word wrong.
  EXPECT_LT(rate, 0.75);
}

TEST_F(SpokenAudioTest, SentencesAcrossAPauseEndUpInOneText) {
  std::vector<std::int16_t> samples = spoken(folder, "what time is it");
  const std::vector<std::int16_t> second = spoken(folder, "please call my mother tomorrow");
  ASSERT_FALSE(samples.empty());
  ASSERT_FALSE(second.empty());
  samples.insert(samples.end(), second.begin(), second.end());  // a second of silence between them
  Dictating dictating(sound, clock);
  ASSERT_NO_FATAL_FAILURE(dictating.listen());
  sound.play(samples);
  ASSERT_NO_FATAL_FAILURE(dictating.stop());
  ASSERT_FALSE(dictating.texts.empty());
  const std::string& heard = dictating.texts.back();
  EXPECT_EQ(heard.rfind("what time is it ", 0), 0u) << heard;
  EXPECT_NE(heard.find("tomorrow"), std::string::npos) << heard;
}

TEST_F(SpokenAudioTest, ASecondStartWhileTheFirstIsStartingIsRefused) {
  Dictating dictating(sound, clock);
  std::vector<std::string> secondTexts;
  std::vector<std::optional<DictationError>> secondEnds;
  bool secondStarted = false;
  dictating.start(dictating.texts, dictating.ends, dictating.started);
  dictating.start(secondTexts, secondEnds, secondStarted);
  EXPECT_TRUE(secondStarted);  // at once, without starting anything
  ASSERT_TRUE(QTest::qWaitFor([&dictating] { return dictating.started; }, hangGuardMs));
  EXPECT_EQ(sound.opens, 1);
  sound.play(spoken(folder, "what time is it"));
  ASSERT_NO_FATAL_FAILURE(dictating.stop());
  EXPECT_FALSE(dictating.texts.empty());
  EXPECT_TRUE(secondTexts.empty());
  EXPECT_TRUE(secondEnds.empty());
}

TEST_F(SpokenAudioTest, TheWakePhraseIsHeardAndNearMissesAreNot) {
  struct Case {
    std::string spoken;
    bool wakes;
  };
  const Case cases[] = {
      {"hey orvik", true},         {"hi orvik", true},    {"okay orvik", true},
      {"hey orvik, what time is it", true},
      {"hey there", false},        {"hello world", false}, {"hey olivia", false},
      {"the weather is nice today", false}, {"I drove a van", false}, {"hey, order it", false},
  };
  auto spotter = std::make_shared<OnDeviceSpotter>(sound.maker());
  WakeListener listener(spotter, std::make_shared<test::FakeTimers>(clock));
  int woken = 0;
  listener.onWake = [&woken] { ++woken; };
  int hits = 0, phrases = 0, falseHits = 0, others = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spoken);
    const std::vector<std::int16_t> samples = spoken(folder, c.spoken);
    ASSERT_FALSE(samples.empty());
    woken = 0;
    listener.start("en-US");
    ASSERT_TRUE(QTest::qWaitFor([&listener] { return listener.isListening(); }, hangGuardMs));
    sound.play(samples);
    decoded(*spotter);
    EXPECT_EQ(woken, c.wakes ? 1 : 0);
    (c.wakes ? phrases : others) += 1;
    (c.wakes ? hits : falseHits) += woken;
    listener.stop();
    EXPECT_FALSE(sound.listener);  // the microphone closed
    std::printf("  %-30s | %s\n", c.spoken.c_str(), woken != 0 ? "woke" : "-");
  }
  std::printf("  wake hit rate: %d of %d; false wakes: %d of %d\n", hits, phrases, falseHits, others);
}

TEST(OnDeviceRecognition, AnotherLanguageHasNoRecognitionModel) {
  Sound sound;
  OnDeviceRecogniser recogniser(sound.maker());
  std::optional<DictationError> thrown;
  [](OnDeviceRecogniser& r, std::optional<DictationError>& out) -> QCoro::Task<> {
    try {
      Recogniser::OnResult ignore = [](Recogniser::Result) {};
      co_await r.start("de-DE", std::move(ignore));
    } catch (const DictationError& error) {
      out = error;
    }
  }(recogniser, thrown);
  EXPECT_EQ(thrown, DictationError(DictationError::Case::onDeviceUnavailable, "Deutsch"));
  EXPECT_EQ(sound.opens, 0);
}

}  // namespace spoken_audio_tests
