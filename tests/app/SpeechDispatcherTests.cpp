#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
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
// How long the service is given to start and to answer. Its voice list alone, every language in each of its
// variants, runs to over ten thousand lines and takes it many seconds on a loaded machine: the bound only
// ends a test that would otherwise wait for ever.
constexpr int kServiceWait = 60000;

// Whether something listens on the Unix socket at `path`; its file is made a moment before it does.
bool accepts(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool connected = ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(client);
  return connected;
}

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
    // The daemon and its module inherit nothing of the test's but their standard streams. The synthesiser's
    // own attempt to start the service runs on another thread, through a pipe made without close-on-exec;
    // inherited, that pipe would stay open until the daemon stops, and the attempt, with every voice list
    // after it, would wait for it as long.
    daemon.setChildProcessModifier([] { close_range(3, ~0U, CLOSE_RANGE_CLOEXEC); });
    daemon.start(QString::fromStdString(kDaemon.string()),
                 {"--run-single", "--communication-method", "unix_socket", "--socket-path",
                  QString::fromStdString(socket().string()), "--config-dir", QString::fromStdString((dir / "conf").string()),
                  "--log-dir", QString::fromStdString(dir.path().string()), "--pid-file",
                  QString::fromStdString((dir / "pid").string()), "--timeout", "0"});
    ASSERT_TRUE(daemon.waitForStarted());
    // Ready once it answers on its socket; a daemon that ended instead says why.
    const bool answered = QTest::qWaitFor(
        [&] { return daemon.state() == QProcess::NotRunning || accepts(socket()); }, kServiceWait);
    ASSERT_TRUE(answered && daemon.state() == QProcess::Running) << daemon.readAllStandardError().toStdString();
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

// A stand-in for the service that greets each connection and then holds every request until let go,
// answering them afterwards as the service would, without reading a word. It can tell at any moment whether
// every connection made to it was closed, which the real service cannot.
class HeldService {
 public:
  explicit HeldService(const fs::path& socket) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0)
      ADD_FAILURE() << "cannot listen on " << socket;
    server_ = std::thread([this] {
      while (!ending_) {
        std::vector<pollfd> watched{{listener_, POLLIN, 0}};
        {
          std::lock_guard lock(mutex_);
          for (const auto& client : clients_)
            if (!client->closed) watched.push_back({client->socket, POLLIN, 0});
        }
        ::poll(watched.data(), watched.size(), 20);
        std::lock_guard lock(mutex_);
        serve();
      }
    });
  }

  ~HeldService() {
    ending_ = true;
    server_.join();
    for (const auto& client : clients_) ::close(client->socket);
    ::close(listener_);
  }

  // Whether a request after a greeting is held.
  bool holding() {
    std::lock_guard lock(mutex_);
    return std::any_of(clients_.begin(), clients_.end(), [](const auto& client) { return !client->held.empty(); });
  }

  // Answers what is held, and from now on every request at once.
  void letGo() {
    std::lock_guard lock(mutex_);
    lettingGo_ = true;
    for (const auto& client : clients_) {
      for (const std::string& line : client->held) answer(*client, line);
      client->held.clear();
    }
  }

  // Whether some connection was made and each was closed by its end now: what came on them is taken first.
  bool allClosed() {
    std::lock_guard lock(mutex_);
    serve();
    return !clients_.empty() &&
           std::all_of(clients_.begin(), clients_.end(), [](const auto& client) { return client->closed; });
  }

 private:
  struct Client {
    int socket = -1;
    std::string input;
    bool greeted = false;
    bool closed = false;
    bool inText = false;  // between SPEAK and the line with the dot alone
    std::vector<std::string> held;
  };

  // Takes the new connections and everything that came on each, without waiting. Under the mutex.
  void serve() {
    for (int accepted; (accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
      clients_.push_back(std::make_unique<Client>());
      clients_.back()->socket = accepted;
    }
    for (const auto& client : clients_) {
      char buffer[4096];
      ssize_t got = 0;
      while (!client->closed && (got = ::recv(client->socket, buffer, sizeof buffer, 0)) != 0) {
        if (got < 0) break;  // nothing more for now
        client->input.append(buffer, static_cast<std::size_t>(got));
      }
      for (std::size_t end; (end = client->input.find("\r\n")) != std::string::npos;) {
        const std::string line = client->input.substr(0, end);
        client->input.erase(0, end + 2);
        if (!client->greeted) {
          client->greeted = true;
          send(*client, "208 OK CLIENT NAME SET\r\n");
        } else if (!lettingGo_) {
          client->held.push_back(line);
        } else {
          answer(*client, line);
        }
      }
      if (got == 0) client->closed = true;
    }
  }

  void answer(Client& client, const std::string& line) {
    if (client.inText) {
      if (line != ".") return;
      client.inText = false;
      send(client, "225-1\r\n225 OK MESSAGE QUEUED\r\n");
    } else if (line == "speak" || line == "SPEAK") {
      client.inText = true;
      send(client, "230 OK RECEIVING DATA\r\n");
    } else {
      send(client, "200 OK\r\n");
    }
  }

  static void send(const Client& client, std::string_view reply) {
    ::send(client.socket, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  int listener_ = -1;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Client>> clients_;
  bool lettingGo_ = false;
  std::atomic<bool> ending_{false};
  std::thread server_;
};

}  // namespace

// A synthesiser that goes waits for its threads, so that none of them posts to the application after it
// (or while the application itself goes, at exit) or takes the library's notices from a newer synthesiser:
// when it is gone, every connection it made is closed. The reader finishes its job in hand, which the
// service answers meanwhile; a voice list on its way, which may take the service many seconds, is cut short.
TEST(SpeechDispatcherSynthesiser, WhenItIsGoneEveryConnectionItMadeIsClosed) {
  const struct {
    const char* what;
    std::function<void(Synthesiser&)> ask;
    bool answeredWhileGoing;
  } cases[] = {
      {"reading", [](Synthesiser& synthesiser) { synthesiser.say({"Said as it goes.", std::nullopt, 0}); }, true},
      {"listing the voices", [](Synthesiser& synthesiser) { synthesiser.voices(); }, false},
  };
  const auto restored = qScopeGuard([previous = qgetenv("SPEECHD_ADDRESS")] {
    if (previous.isNull()) qunsetenv("SPEECHD_ADDRESS");
    else qputenv("SPEECHD_ADDRESS", previous);
  });
  for (const auto& asked : cases) {
    SCOPED_TRACE(asked.what);
    test::TempDir dir;
    HeldService service(dir / "held.sock");
    qputenv("SPEECHD_ADDRESS", QByteArray::fromStdString("unix_socket:" + (dir / "held.sock").string()));
    auto synthesiser = makeSpeechDispatcherSynthesiser();
    asked.ask(*synthesiser);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.holding(); }, kServiceWait));
    // Answered from another thread once the synthesiser is going, as the main thread then waits.
    std::atomic<bool> going{false};
    std::thread answering([&] {
      if (!asked.answeredWhileGoing) return;
      while (!going) std::this_thread::yield();
      service.letGo();
    });
    going = true;
    synthesiser.reset();
    EXPECT_TRUE(service.allClosed());
    answering.join();
  }
}

// A service that never answers what the reader has in hand (its start held up by another program, say) does
// not keep the synthesiser, and so the app at exit, from going: the reader is left to end by itself, and ends
// cleanly once the service answers, without reaching the synthesiser that went.
TEST(SpeechDispatcherSynthesiser, AServiceThatNeverAnswersDoesNotHoldUpItsGoing) {
  const auto restored = qScopeGuard([previous = qgetenv("SPEECHD_ADDRESS")] {
    if (previous.isNull()) qunsetenv("SPEECHD_ADDRESS");
    else qputenv("SPEECHD_ADDRESS", previous);
  });
  test::TempDir dir;
  HeldService service(dir / "held.sock");
  qputenv("SPEECHD_ADDRESS", QByteArray::fromStdString("unix_socket:" + (dir / "held.sock").string()));
  auto synthesiser = makeSpeechDispatcherSynthesiser();
  bool toldAfterGoing = false;
  synthesiser->ended = [&toldAfterGoing](Synthesiser::ID) { toldAfterGoing = true; };
  synthesiser->say({"Never answered.", std::nullopt, 0});
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.holding(); }, kServiceWait));
  synthesiser.reset();
  service.letGo();
  EXPECT_TRUE(QTest::qWaitFor([&] { return service.allClosed(); }, kServiceWait));
  QCoreApplication::processEvents();
  EXPECT_FALSE(toldAfterGoing);
}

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
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() >= said.size(); }, kServiceWait));
  EXPECT_EQ(ended, said);

  // The voice list arrives later, without holding up the main thread.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !synthesiser->voices().empty(); }, kServiceWait));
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return told; }, kServiceWait));
  EXPECT_FALSE(synthesiser->voices().empty());
}

TEST_F(PrivateSpeechDispatcher, TheSpeakerFallsSilentOnceWhenItsLastSentenceIsRead) {
  Speaker speaker(makeSpeechDispatcherSynthesiser(), [] { return std::string("en_US"); });
  std::vector<bool> changes;  // isSpeaking at each change
  speaker.onChange = [&] { changes.push_back(speaker.isSpeaking()); };
  ASSERT_TRUE(speaker.speak("One sentence. Then another. And a last one."));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !speaker.isSpeaking(); }, kServiceWait));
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

// A service that has not answered yet (one still starting, or held up) does not hold up the main thread:
// what is asked meanwhile is read once it answers, and what was dropped meanwhile is told at once.
TEST_F(PrivateSpeechDispatcher, TheMainThreadGoesOnWhileTheServiceIsSlowToAnswer) {
  auto synthesiser = makeSpeechDispatcherSynthesiser();
  std::vector<Synthesiser::ID> ended;
  synthesiser->ended = [&ended](Synthesiser::ID id) { ended.push_back(id); };

  // The paused service takes the connection into its socket's queue but answers nothing. Should the main
  // thread wait for it, a watchdog lets it go on after the bound, so that the test fails instead of hanging.
  const pid_t service = static_cast<pid_t>(daemon.processId());
  ASSERT_EQ(::kill(service, SIGSTOP), 0);
  std::mutex mutex;
  std::condition_variable wake;
  bool back = false;
  std::atomic<bool> wokeIt{false};
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!wake.wait_for(lock, std::chrono::milliseconds(kServiceWait), [&] { return back; })) wokeIt = true;
    ::kill(service, SIGCONT);
  });
  const auto dropped = synthesiser->say({"Dropped before the service answers.", std::nullopt, 0});
  synthesiser->cancel();
  const auto kept = synthesiser->say({"Read once it answers.", std::nullopt, 0});
  {
    std::lock_guard lock(mutex);
    back = true;
  }
  wake.notify_one();
  watchdog.join();
  EXPECT_FALSE(wokeIt) << "the main thread waited for the service";
  ASSERT_TRUE(dropped.has_value());
  ASSERT_TRUE(kept.has_value());

  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() >= 2; }, kServiceWait));
  EXPECT_EQ(ended, (std::vector<Synthesiser::ID>{*dropped, *kept}));
}

TEST_F(PrivateSpeechDispatcher, AServiceThatWasRestartedIsReachedAgain) {
  auto synthesiser = makeSpeechDispatcherSynthesiser();
  std::vector<Synthesiser::ID> ended;
  synthesiser->ended = [&ended](Synthesiser::ID id) { ended.push_back(id); };
  ASSERT_TRUE(synthesiser->say({"Before.", std::nullopt, 0}).has_value());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, kServiceWait));

  stopDaemon();
  startDaemon();
  const auto after = synthesiser->say({"After.", "English (America)", 50});
  ASSERT_TRUE(after.has_value());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 2; }, kServiceWait));
  EXPECT_EQ(ended.back(), *after);
}

// A service that goes away in the middle of reading sends no end for what it was reading: that utterance
// ends once the next say finds the connection gone, before the next one, so the speaker does not wait for it.
TEST_F(PrivateSpeechDispatcher, WhatAServiceThatWentAwayWasReadingEndsAtTheNextSay) {
  auto synthesiser = makeSpeechDispatcherSynthesiser();
  std::vector<Synthesiser::ID> ended;
  synthesiser->ended = [&ended](Synthesiser::ID id) { ended.push_back(id); };
  const auto first = synthesiser->say({"Connected.", std::nullopt, 0});
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, kServiceWait));

  // Far longer to read than the moments the service is given to take it.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "This sentence is read slowly and at length, one word after another. ";
  const auto cut = synthesiser->say({text, std::nullopt, -100});
  ASSERT_TRUE(cut.has_value());
  // Taking it is a moment's work; the margin is for a loaded machine.
  QTest::qWait(5000);
  ASSERT_EQ(ended.size(), 1u) << "read to its end before the service went away";
  // Killed, it tells its clients nothing.
  ASSERT_EQ(::kill(static_cast<pid_t>(daemon.processId()), SIGKILL), 0);
  daemon.waitForFinished();
  fs::remove(socket());
  startDaemon();

  const auto after = synthesiser->say({"After.", std::nullopt, 0});
  ASSERT_TRUE(after.has_value()) << "the long text was still being handed over when the service went away";
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() >= 3; }, kServiceWait)) << ended.size();
  EXPECT_EQ(ended, (std::vector<Synthesiser::ID>{*first, *cut, *after}));
}

// Reading while the service cannot be reached: the utterance ends unread and the service is told
// unreachable, the next say tells it at once, and once the service runs again it is reached.
TEST_F(PrivateSpeechDispatcher, AnUnreachableServiceEndsTheUtteranceAndIsToldByTheNextSay) {
  stopDaemon();
  auto synthesiser = makeSpeechDispatcherSynthesiser();
  std::vector<std::string> events;
  std::vector<Synthesiser::ID> ended;
  synthesiser->ended = [&](Synthesiser::ID id) {
    ended.push_back(id);
    events.push_back("ended");
  };
  synthesiser->unreachable = [&events] { events.push_back("unreachable"); };
  const auto unread = synthesiser->say({"Never read.", std::nullopt, 0});
  ASSERT_TRUE(unread.has_value());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.empty(); }, kServiceWait));
  EXPECT_EQ(ended, std::vector<Synthesiser::ID>{*unread});
  EXPECT_EQ(events, (std::vector<std::string>{"unreachable", "ended"}));
  EXPECT_FALSE(synthesiser->say({"Told unreachable.", std::nullopt, 0}).has_value());

  startDaemon();
  std::optional<Synthesiser::ID> read;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        read = synthesiser->say({"Read again.", std::nullopt, 0});
        return read.has_value();
      },
      kServiceWait));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.back() == *read; }, kServiceWait));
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
      kServiceWait));
  EXPECT_FALSE(synthesiser->voices().empty());
}

}  // namespace speech_dispatcher_tests
