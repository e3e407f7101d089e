// Start-up of the real application as a user meets it: the Orvik program started as a new process, timed
// from its start to its first frame with content, beside a minimal Qt Quick window (this program started
// again with "--minimal-window") timed the same way in the same run. With a fresh home folder, and with the
// large case (LargeCase.hpp at scale 10: 10,000 pages in three sections, 10,000 chats, 5,000 notes).
//
// The first frame is the one both programs mark as it is swapped (markFirstFrame, with the window's content
// made); the render loop's first timing message comes before it, from a pass that draws nothing while the
// window's surface is not ready. A build that marks nothing (an older one) is timed to that message, and the
// minimal window with it: the contentFrame counter is the share of runs timed to the mark.
//
// Counters: the first frame against the minimal window's (xMinimalWindow; goal under 1.5), the resident
// memory once the program has gone idle (no processor time for a second) against the minimal window's
// (xMinimalMemory; goal under 1.5), how long after its start it went idle (idleAfterS), and the longest its
// window's thread could not answer in the three seconds after the first frame (worstGuiDelayMs, the worst run:
// the program times wake-ups of that thread when ORVIK_GUI_DELAY_PROBE is set, and tells at their end; an
// older build that does not shows no such counter).
//
// Needs a Secret Service for the storage key: run it inside scripts/with-keyring. Both programs run with
// the offscreen platform; the *OnDisplay pair runs them again on the X display in DISPLAY (Xvfb, say), where
// the window system and OpenGL set-up that a user's start pays is in both figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../Orvik/App/FirstFrameMark.hpp"
#include "LargeCase.hpp"
#include "Library/Workspace.hpp"
#include "Notes/NoteStore.hpp"
#include "Platform/Files.hpp"
#include "Platform/Keychain.hpp"
#include "Platform/SettingsStore.hpp"
#include "Records/KeychainStore.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace sundrelane;
using Clock = std::chrono::steady_clock;

std::string selfPath;

// A home folder for the started program: its data, settings and Library below it.
struct Home {
  large_case::TempFolder folder{"orvik-startup-home"};
  fs::path data() const { return folder.path() / ".local" / "share"; }
  fs::path config() const { return folder.path() / ".config"; }
};

// The large case in a home of its own, sealed with the key the Secret Service holds for the program.
// Nothing when no Secret Service answers.
std::optional<std::string> makeLarge(const Home& home) {
  try {
    KeychainStore keychain(std::string(KeychainStore::applicationService), makeSecretServiceKeychain());
    const SecretBox box(keychain.loadOrCreateMasterKey(KeychainStore::masterKeyAccount));
    const large_case::Sizes sizes = large_case::sizes(10);
    const fs::path data = home.data() / "Sundrelane";
    large_case::writeChats(data / "Transcripts", box, sizes.chats);
    NoteStore(data, box).save(large_case::notes(sizes.notes));
    const std::vector<fs::path> folders = large_case::writeSections(home.folder.path() / "Library", sizes.pages);
    std::vector<Workspace> sections;
    for (std::size_t s = 0; s < folders.size(); ++s) {
      const std::string path = folders[s].string();
      sections.push_back({Uuid::random(), large_case::kSectionNames[s], Bytes(path.begin(), path.end()),
                          folders[s].filename().string(), "other", std::nullopt});
    }
    SettingsStore settings(home.config() / "Sundrelane" / "settings.json");
    const std::string list = nlohmann::json(sections).dump();
    settings.write("workspaces", Bytes(list.begin(), list.end()));
    return std::nullopt;
  } catch (const std::exception& error) {
    return std::string("no storage key: ") + error.what();
  }
}

struct Run {
  // From the start: the render loop's first timing message, and the first frame with content when the
  // program marks it.
  double renderLoopSeconds = 0;
  std::optional<double> markedSeconds;
  // As the program tells it, when it does.
  std::optional<double> worstGuiDelayMs;
  double idleAfterSeconds = 0;
  double idleMegabytes = 0;
};

// What the program writes on its standard error, as it comes: the times of the lines that matter.
class Messages {
 public:
  Messages(int fd, Clock::time_point started)
      : file_(::fdopen(fd, "r")), started_(started), reader_([this] { read(); }) {}
  ~Messages() {
    reader_.join();
    std::fclose(file_);
  }

  // Waits until `told` holds of the run so far, the program has closed its end, or `longest` has passed.
  template <typename Told>
  void waitFor(Told told, Clock::duration longest) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, longest, [&] { return ended_ || told(run_); });
  }
  Run run() {
    std::lock_guard lock(mutex_);
    return run_;
  }

 private:
  void read() {
    static constexpr std::string_view delay = "orvik: worst gui delay ";
    char line[4096];
    while (std::fgets(line, sizeof line, file_) != nullptr) {
      const double at = std::chrono::duration<double>(Clock::now() - started_).count();
      std::lock_guard lock(mutex_);
      if (run_.renderLoopSeconds == 0 &&
          (std::strstr(line, "rendered") != nullptr || std::strstr(line, "Frame prepared") != nullptr))
        run_.renderLoopSeconds = at;
      if (!run_.markedSeconds && std::strstr(line, orvik::kFirstFrameMark) != nullptr) run_.markedSeconds = at;
      if (const char* found = std::strstr(line, delay.data())) run_.worstGuiDelayMs = std::atof(found + delay.size());
      changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }

  FILE* file_;
  const Clock::time_point started_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Run run_;
  bool ended_ = false;
  std::jthread reader_;  // last: it reads the members above
};

// The processor time a process has used so far, in clock ticks; -1 when it is gone.
long long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

double residentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// Starts `program` with `arguments` in `home`, waits for its first frame, then for it to go idle (or 60 s),
// and ends it.
Run start(const std::string& program, const std::vector<std::string>& arguments, const Home& home,
          const std::string& platform) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("HOME=") || text.starts_with("XDG_DATA_HOME=") || text.starts_with("XDG_CONFIG_HOME=") ||
        text.starts_with("QT_QPA_PLATFORM=") || text.starts_with("QT_LOGGING_RULES="))
      continue;
    environment.emplace_back(text);
  }
  environment.push_back("HOME=" + home.folder.path().string());
  environment.push_back("XDG_DATA_HOME=" + home.data().string());
  environment.push_back("XDG_CONFIG_HOME=" + home.config().string());
  environment.push_back("QT_QPA_PLATFORM=" + platform);
  environment.push_back("QT_LOGGING_RULES=qt.scenegraph.time.renderloop.debug=true");
  environment.push_back("ORVIK_GUI_DELAY_PROBE=1");
  environment.push_back("ORVIK_FIRST_FRAME_MARK=1");
  std::vector<char*> env;
  for (std::string& entry : environment) env.push_back(entry.data());
  env.push_back(nullptr);
  std::vector<std::string> all = {program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int pipe[2];
  if (::pipe(pipe) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto started = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);

  // Every line is read as it comes, so the program never waits on a full pipe.
  Messages messages(pipe[0], started);
  messages.waitFor([](const Run& run) { return run.renderLoopSeconds > 0; }, std::chrono::seconds(60));
  const auto firstFrame = Clock::now();
  // Idle: no processor time used for a whole second.
  long long last = cpuTicks(pid);
  auto quietSince = Clock::now();
  while (Clock::now() - started < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long long now = cpuTicks(pid);
    if (now < 0) break;
    if (now != last) {
      last = now;
      quietSince = Clock::now();
    } else if (Clock::now() - quietSince >= std::chrono::seconds(1)) {
      break;
    }
  }
  const double idleAfterSeconds = std::chrono::duration<double>(quietSince - started).count();
  const double idleMegabytes = residentMegabytes(pid);
  // The delay is told three seconds after the first frame, which a fresh home can go idle before.
  messages.waitFor([](const Run& run) { return run.worstGuiDelayMs.has_value(); },
                   std::chrono::seconds(5) - (Clock::now() - firstFrame));
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Run run = messages.run();
  run.idleAfterSeconds = idleAfterSeconds;
  run.idleMegabytes = idleMegabytes;
  return run;
}

void StartupFirstFrame(benchmark::State& state, bool large, const std::string& platform = "offscreen") {
  if (platform == "xcb" && std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no X display: run it under xvfb-run");
    return;
  }
  Home home;
  if (large) {
    if (const std::optional<std::string> failed = makeLarge(home)) {
      state.SkipWithError(failed->c_str());
      return;
    }
  }
  Home minimalHome;
  // ORVIK_STARTUP_PROGRAM times another build of the program (an older one kept aside) against the same window.
  const char* other = std::getenv("ORVIK_STARTUP_PROGRAM");
  const std::string program = other != nullptr && *other != '\0' ? other : ORVIK_PROGRAM;
  double frames = 0, minimalFrames = 0, memory = 0, minimalMemory = 0, idle = 0, marked = 0;
  std::optional<double> delay;
  for (auto _ : state) {
    const Run minimal = start(selfPath, {"--minimal-window"}, minimalHome, platform);
    const Run real = start(program, {}, home, platform);
    // Both to the mark, or both by the old rule when the program marks nothing.
    const bool byMark = real.markedSeconds && minimal.markedSeconds;
    const auto firstFrame = [byMark](const Run& run) { return byMark ? *run.markedSeconds : run.renderLoopSeconds; };
    marked += byMark ? 1 : 0;
    minimalFrames += firstFrame(minimal);
    minimalMemory += minimal.idleMegabytes;
    frames += firstFrame(real);
    memory += real.idleMegabytes;
    idle += real.idleAfterSeconds;
    if (real.worstGuiDelayMs) delay = std::max(delay.value_or(0), *real.worstGuiDelayMs);
    state.SetIterationTime(firstFrame(real));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["xMinimalWindow"] = frames / minimalFrames;
  state.counters["minimalWindowMs"] = minimalFrames / n * 1000;
  state.counters["idleMB"] = memory / n;
  state.counters["xMinimalMemory"] = memory / minimalMemory;
  state.counters["idleAfterS"] = idle / n;
  state.counters["contentFrame"] = marked / n;
  if (delay) state.counters["worstGuiDelayMs"] = *delay;
}

void StartupFreshHome(benchmark::State& state) { StartupFirstFrame(state, false); }
void StartupLargeHome(benchmark::State& state) { StartupFirstFrame(state, true); }
void StartupFreshHomeOnDisplay(benchmark::State& state) { StartupFirstFrame(state, false, "xcb"); }
void StartupLargeHomeOnDisplay(benchmark::State& state) { StartupFirstFrame(state, true, "xcb"); }
BENCHMARK(StartupFreshHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StartupLargeHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StartupFreshHomeOnDisplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StartupLargeHomeOnDisplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A window with a line of text and nothing else.
int minimalWindow(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData(R"(import QtQuick
Window {
  width: 1100; height: 720; visible: true
  Text { anchors.centerIn: parent; text: "Orvik" }
})");
  if (engine.rootObjects().isEmpty()) return 1;
  orvik::markFirstFrame(*qobject_cast<QQuickWindow*>(engine.rootObjects().first()));
  return QGuiApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--minimal-window") == 0) return minimalWindow(argc, argv);
  // Writes the large home and keeps it, so the app can be started and looked at with it (HOME, XDG_DATA_HOME
  // and XDG_CONFIG_HOME as printed), inside the same Secret Service session.
  if (argc > 1 && std::strcmp(argv[1], "--keep-large-home") == 0) {
    const auto* home = new Home;  // never deleted: the folder is the output, and the settings name its paths
    if (const std::optional<std::string> failed = makeLarge(*home)) {
      std::fprintf(stderr, "%s\n", failed->c_str());
      return 1;
    }
    std::printf("HOME=%s XDG_DATA_HOME=%s XDG_CONFIG_HOME=%s\n", home->folder.path().c_str(), home->data().c_str(),
                home->config().c_str());
    return 0;
  }
  selfPath = fs::canonical("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
