// The chat page under load: frame time while a 16,000-character reply streams in 2,000 pieces, and the
// time to open a chat of 500 messages. Runs offscreen with the software renderer, so the figures compare
// runs on one machine rather than promise a frame rate.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQml/qqml.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "App/Startup.hpp"
#include "AppModel/AppModel.hpp"
#include "Chat/MessageListModel.hpp"
#include "Main/QmlTypes.hpp"

Q_IMPORT_QML_PLUGIN(OrvikPlugin)
Q_IMPORT_QML_PLUGIN(Orvik_ChatPlugin)

using namespace sundrelane;

namespace {

// One application, model and main window for the whole program.
struct Window {
  int argc = 1;
  char name[6] = "bench";
  char* argv[1] = {name};
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvik-chat-bench";
  std::unique_ptr<QGuiApplication> app;
  std::unique_ptr<orvik::AppModel> model;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
  orvik::MessageListModel* rows = nullptr;

  Window() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    app = std::make_unique<QGuiApplication>(argc, argv);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    model = std::make_unique<orvik::AppModel>(std::make_shared<SettingsStore>(folder / "settings.json"));
    model->setShowOnboarding(false);
    qml_register_types_Orvik();
    qmlRegisterSingletonInstance("Orvik", 1, 0, "AppModel", model.get());
    engine = std::make_unique<QQmlApplicationEngine>();
    window = orvik::loadMainWindow(*engine);
    window->resize(1280, 800);
    if (!QTest::qWaitForWindowExposed(window)) std::abort();
    rows = window->findChild<orvik::MessageListModel*>("messageRows");
  }

  // Lets the event loop run, then draws one frame.
  void frame() {
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window->grabWindow());
  }
};

Window& shared() {
  static Window window;
  return window;
}

std::string paragraph(int i) {
  return "Paragraph " + std::to_string(i) + " talks about **the garden**, the `beds` and [[Garden Plan]].";
}

}  // namespace

// 2,000 pieces of 8 characters; a frame is drawn after every 8 pieces (about what a fast local model
// delivers in 16 ms). Counters: mean and worst frame in milliseconds.
static void BM_StreamingReplyFrames(benchmark::State& state) {
  Window& w = shared();
  Conversation chat = Conversation::started(false, false);
  chat.messages.push_back({Role::user, "Tell me about the garden.", {}, {}});
  w.model->setConversations({chat});
  w.model->setSelectedID(chat.id);
  w.frame();
  double totalMs = 0, worstMs = 0;
  long frames = 0;
  for (auto _ : state) {
    w.model->setStreamingText("");
    w.model->setStreamingConvoID(chat.id);
    w.model->setIsStreaming(true);
    std::string text;
    for (int piece = 0; piece < 2000; ++piece) {
      text += (piece % 40 == 39) ? "ing.\n\n  " : "word and";
      w.model->setStreamingText(text);
      if (piece % 8 == 7) {
        QElapsedTimer timer;
        timer.start();
        w.rows->flushStream();
        w.frame();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
        ++frames;
      }
    }
    w.model->setIsStreaming(false);
    w.model->setStreamingConvoID(std::nullopt);
    w.frame();
  }
  state.counters["meanFrameMs"] = totalMs / static_cast<double>(std::max(1L, frames));
  state.counters["worstFrameMs"] = worstMs;
}
BENCHMARK(BM_StreamingReplyFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

// From another chat to a chat of 500 messages, until its first frame is drawn.
static void BM_OpenLongChat(benchmark::State& state) {
  Window& w = shared();
  Conversation small = Conversation::started(false, false);
  Conversation big = Conversation::started(false, false);
  for (int i = 0; i < 500; ++i)
    big.messages.push_back({i % 2 ? Role::assistant : Role::user, paragraph(i) + "\n\n- one\n- two\n", {}, {}});
  w.model->setConversations({small, big});
  for (auto _ : state) {
    w.model->setSelectedID(small.id);
    w.frame();
    QElapsedTimer timer;
    timer.start();
    w.model->setSelectedID(big.id);
    w.frame();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
  }
}
BENCHMARK(BM_OpenLongChat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
