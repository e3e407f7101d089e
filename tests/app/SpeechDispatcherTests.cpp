#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/FileText.hpp"
#include "support/TempDir.hpp"
#include "Voice/SpeechDispatcherSynthesiser.hpp"
#include "Voice/Speaker.hpp"

namespace speech_dispatcher_tests {

using namespace orvik;
namespace fs = std::filesystem;

namespace {

const fs::path kDaemon = "/usr/bin/speech-dispatcher";
const fs::path kModules = "/etc/speech-dispatcher/modules";

// A speech-dispatcher of the test's own, with the espeak-ng module and ALSA's null device for output, so
// that it reads without a sound server or a sound card; its clients find it through SPEECHD_ADDRESS.
class PrivateSpeechDispatcher : public ::testing::Test {
 protected:
  test::TempDir dir;
  QProcess daemon;
  QByteArray previousAddress = qgetenv("SPEECHD_ADDRESS");

  void SetUp() override {
    if (!fs::exists(kDaemon) || !fs::exists(kModules / "espeak-ng.conf"))
      GTEST_SKIP() << "speech-dispatcher and its espeak-ng module are not installed (scripts/setup)";
    fs::create_directories(dir / "conf" / "modules");
    fs::copy_file(kModules / "espeak-ng.conf", dir / "conf" / "modules" / "espeak-ng.conf");
    test::writeText(dir / "conf" / "speechd.conf",
                    "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
                    "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\nDefaultModule espeak-ng\n");
    startDaemon();
    qputenv("SPEECHD_ADDRESS", QByteArray::fromStdString("unix_socket:" + socket().string()));
  }

  fs::path socket() const { return dir / "speechd.sock"; }

  void startDaemon() {
    daemon.start(QString::fromStdString(kDaemon.string()),
                 {"--run-single", "--communication-method", "unix_socket", "--socket-path",
                  QString::fromStdString(socket().string()), "--config-dir", QString::fromStdString((dir / "conf").string()),
                  "--log-dir", QString::fromStdString(dir.path().string()), "--pid-file",
                  QString::fromStdString((dir / "pid").string()), "--timeout", "0"});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(socket()); }, 10000));
  }

  void stopDaemon() {
    if (daemon.state() == QProcess::NotRunning) return;
    daemon.terminate();
    if (!daemon.waitForFinished(5000)) daemon.kill();
    daemon.waitForFinished();
    fs::remove(socket());
  }

  void TearDown() override {
    if (previousAddress.isNull()) qunsetenv("SPEECHD_ADDRESS");
    else qputenv("SPEECHD_ADDRESS", previousAddress);
    stopDaemon();
  }
};

}  // namespace

TEST_F(PrivateSpeechDispatcher, TheEndsOfTheUtterancesArriveOnTheMainThreadInTheirOrder) {
  auto synthesiser = makeSpeechDispatcherSynthesiser();
  std::vector<Synthesiser::ID> ended;
  synthesiser->ended = [&ended](Synthesiser::ID id) {
    EXPECT_EQ(QThread::currentThread(), qApp->thread());
    ended.push_back(id);
  };
  std::vector<Synthesiser::ID> said;
  for (const char* sentence : {"The first sentence.", "A second one.", "And the third."}) {
    const auto id = synthesiser->say({sentence, "English (America)", 20});
    ASSERT_TRUE(id.has_value());
    said.push_back(*id);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() >= said.size(); }, 20000));
  EXPECT_EQ(ended, said);

  // The voice list arrives later, without holding up the main thread.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !synthesiser->voices().empty(); }, 20000));
  const std::vector<SystemVoice>& voices = synthesiser->voices();
  EXPECT_NE(std::find(voices.begin(), voices.end(), SystemVoice{"English (America)", "en-US", "none"}), voices.end());
}

// Asked for its voices before it has read anything (the settings opened right after launch), the
// synthesiser sends for the list and tells when it is in, on the main thread.
TEST_F(PrivateSpeechDispatcher, TheVoicesAskedForBeforeAnythingIsReadArriveAndAreTold) {
  auto synthesiser = makeSpeechDispatcherSynthesiser();
  bool told = false;
  synthesiser->voicesChanged = [&told] {
    EXPECT_EQ(QThread::currentThread(), qApp->thread());
    told = true;
  };
  EXPECT_TRUE(synthesiser->voices().empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return told; }, 20000));
  EXPECT_FALSE(synthesiser->voices().empty());
}

TEST_F(PrivateSpeechDispatcher, TheSpeakerFallsSilentOnceWhenItsLastSentenceIsRead) {
  Speaker speaker(makeSpeechDispatcherSynthesiser(), [] { return std::string("en_US"); });
  std::vector<bool> changes;  // isSpeaking at each change
  speaker.onChange = [&] { changes.push_back(speaker.isSpeaking()); };
  ASSERT_TRUE(speaker.speak("One sentence. Then another. And a last one."));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !speaker.isSpeaking(); }, 20000));
  // A moment more for any late notice, which must change nothing.
  QTest::qWait(200);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));

  // Stopping drops the queue at once; the cancellations that follow change nothing.
  changes.clear();
  ASSERT_TRUE(speaker.speak("A sentence to cut short. Another that never starts. And one more."));
  speaker.stop();
  QTest::qWait(500);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(speaker.isSpeaking());
}

TEST_F(PrivateSpeechDispatcher, AServiceThatWasRestartedIsReachedAgain) {
  auto synthesiser = makeSpeechDispatcherSynthesiser();
  std::vector<Synthesiser::ID> ended;
  synthesiser->ended = [&ended](Synthesiser::ID id) { ended.push_back(id); };
  ASSERT_TRUE(synthesiser->say({"Before.", std::nullopt, 0}).has_value());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, 20000));

  stopDaemon();
  startDaemon();
  const auto after = synthesiser->say({"After.", "English (America)", 50});
  ASSERT_TRUE(after.has_value());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 2; }, 20000));
  EXPECT_EQ(ended.back(), *after);
}

// A voice list that could not be had (the service was not running) is sent for again when the settings
// show it, and arrives once the service runs.
TEST_F(PrivateSpeechDispatcher, AVoiceListThatCouldNotBeHadIsAskedForAgainWhenShown) {
  stopDaemon();
  auto synthesiser = makeSpeechDispatcherSynthesiser();
  bool told = false;
  synthesiser->voicesChanged = [&told] { told = true; };
  EXPECT_TRUE(synthesiser->voices().empty());
  startDaemon();
  // Each showing asks again only once the request before it has failed.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        synthesiser->askForVoicesAgain();
        return told;
      },
      20000));
  EXPECT_FALSE(synthesiser->voices().empty());
}

}  // namespace speech_dispatcher_tests
