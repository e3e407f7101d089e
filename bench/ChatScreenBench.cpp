// The main window under load: frame time while a 16,000-character reply streams in 2,000 pieces, the cost
// of a streamed reply as it grows long, the time to open a chat of 500 messages, and the feed reader's
// frame time while a list of 10,000 articles scrolls and for one Down key through it. Runs offscreen with the software renderer, so the figures compare
// runs on one machine rather than promise a frame rate.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqml.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "App/App.hpp"
#include "App/QmlTypes.hpp"
#include "App/Startup.hpp"
#include "AppModel/AppModel.hpp"
#include "Chat/MessageListModel.hpp"
#include "Feeds/FeedsState.hpp"
#include "Base/RichTextBlocks.hpp"
#include "Base/RichTextModel.hpp"
#include "Help/HelpSheets.hpp"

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
  std::unique_ptr<orvik::App> top;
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
    model->sheets().close(orvik::HelpSheets::onboarding);
    model->preferences().setShowIntro(false);
    top = std::make_unique<orvik::App>(*model);
    qml_register_types_Orvik();
    engine = std::make_unique<QQmlApplicationEngine>();
    top->expose(*engine);
    window = orvik::loadMainWindow(*engine);
    window->resize(1280, 800);
    if (!QTest::qWaitForWindowExposed(window)) std::abort();
    rows = window->findChild<orvik::MessageListModel*>("messageRows");
  }

  // Torn down at exit in the order the window needs, the event loop still there for what Qt Quick
  // deletes later.
  ~Window() {
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    top.reset();
    model.reset();
    app.reset();
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Lets the event loop run, then draws one frame. processEvents() alone leaves the items a running loop
  // would delete later (a streamed reply's replaced blocks) piling up until exit, where they outlive the
  // window they animate in.
  void frame() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    benchmark::DoNotOptimize(window->grabWindow());
  }
};

Window& shared() {
  static Window window;
  return window;
}

std::string unmasked(std::string_view piece) { return std::string(piece); }

std::string paragraph(int i) {
  return "Paragraph " + std::to_string(i) + " talks about **the garden**, the `beds` and [[Garden Plan]].";
}

}  // namespace

// Times `draw` (bring the streamed text in and draw a frame) and adds it to the frames counted so far.
struct FrameTally {
  double totalMs = 0, worstMs = 0;
  long frames = 0;

  template <class Draw>
  void time(Draw draw) {
    QElapsedTimer timer;
    timer.start();
    draw();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    totalMs += ms;
    worstMs = std::max(worstMs, ms);
    ++frames;
  }
  double meanMs() const { return totalMs / static_cast<double>(std::max(1L, frames)); }
};

// 2,000 pieces of 8 characters; a frame is drawn after every 8 pieces (about what a fast local model
// delivers in 16 ms). Counters: mean and worst frame in milliseconds.
static void BM_StreamingReplyFrames(benchmark::State& state) {
  Window& w = shared();
  Conversation chat = Conversation::started(false, false);
  chat.messages.push_back({Role::user, "Tell me about the garden.", {}, {}});
  w.model->chats().setConversations({chat});
  w.model->setSelectedID(chat.id);
  w.frame();
  FrameTally tally;
  for (auto _ : state) {
    w.model->sending().reply().begin(chat.id);
    w.model->sending().reply().open(unmasked, currentDate());
    for (int piece = 0; piece < 2000; ++piece) {
      w.model->sending().reply().apply({StreamEvent::text((piece % 40 == 39) ? "ing.\n\n  " : "word and")});
      if (piece % 8 == 7) tally.time([&] {
          w.rows->flushStream();
          w.frame();
        });
    }
    w.model->sending().reply().end();
    w.frame();
  }
  state.counters["meanFrameMs"] = tally.meanMs();
  state.counters["worstFrameMs"] = tally.worstMs;
}
BENCHMARK(BM_StreamingReplyFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

// A Markdown reply of `tokens` pieces of about four characters, as a model sends it: sections with a
// heading, a paragraph, a list, a code block and a table, over and over.
std::vector<std::string> markdownTokens(int tokens) {
  std::vector<std::string> pieces;
  pieces.reserve(static_cast<std::size_t>(tokens));
  for (int section = 0; static_cast<int>(pieces.size()) < tokens; ++section) {
    const std::string n = std::to_string(section);
    const std::string text = "## Part " + n + " of the plan\n\n" +
                             "The garden needs **water** in the morning and `compost` in spring; section " + n +
                             " says why the beds face south and how [[Garden Plan]] keeps track.\n\n" +
                             "- Sow the beans after the last frost\n- Thin the carrots twice\n  - once in May\n" +
                             "- Mulch the *tomatoes*\n\n" +
                             "```cpp\nint beds = " + n + ";\nfor (int i = 0; i < beds; ++i) water(i);\n```\n\n" +
                             "| Bed | Crop | Water |\n|-----|------|-------|\n| " + n + " | beans | daily |\n" +
                             "| " + n + "b | kale | weekly |\n\n";
    for (std::size_t at = 0; at < text.size() && static_cast<int>(pieces.size()) < tokens; at += 4)
      pieces.push_back(text.substr(at, 4));
  }
  return pieces;
}

// The cost of 1,000 more tokens of a reply that already holds `range(0)` - 1,000, with a frame drawn
// after every 8 tokens: it should not grow with the reply. Counters: milliseconds per 1,000 tokens, and
// the mean and worst frame in milliseconds.
static void BM_StreamingCostPerThousandTokens(benchmark::State& state) {
  Window& w = shared();
  const int tokens = static_cast<int>(state.range(0));
  const std::vector<std::string> pieces = markdownTokens(tokens);
  Conversation chat = Conversation::started(false, false);
  chat.messages.push_back({Role::user, "Plan the garden.", {}, {}});
  w.model->chats().setConversations({chat});
  w.model->setSelectedID(chat.id);
  w.frame();
  FrameTally tally;
  long rounds = 0;
  for (auto _ : state) {
    std::string text;
    const std::size_t measuredFrom = pieces.size() - 1000;
    for (std::size_t i = 0; i < measuredFrom; ++i) text += pieces[i];
    w.model->sending().reply().begin(chat.id);
    w.model->sending().reply().open(unmasked, currentDate());
    w.model->sending().reply().apply({StreamEvent::text(text)});
    w.rows->flushStream();
    w.frame();
    QElapsedTimer round;
    round.start();
    std::vector<StreamEvent> batch;
    for (std::size_t i = measuredFrom; i < pieces.size(); ++i) {
      batch.push_back(StreamEvent::text(pieces[i]));
      if ((i - measuredFrom) % 8 == 7 || i + 1 == pieces.size()) tally.time([&] {
          w.model->sending().reply().apply(std::exchange(batch, {}));
          w.rows->flushStream();
          w.frame();
        });
    }
    state.SetIterationTime(static_cast<double>(round.nsecsElapsed()) / 1e9);
    ++rounds;
    w.model->sending().reply().end();
    w.frame();
  }
  state.counters["msPer1000Tokens"] = tally.totalMs / static_cast<double>(std::max(1L, rounds));
  state.counters["meanFrameMs"] = tally.meanMs();
  state.counters["worstFrameMs"] = tally.worstMs;
}
BENCHMARK(BM_StreamingCostPerThousandTokens)
    ->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The text side of the same reply without drawing: the rendered blocks brought up to date after every
// 8 tokens, for 1,000 tokens once the reply holds `range(0)` - 1,000. range(1) 0: the whole text parsed and
// rendered again each time (what the list did before it kept the settled blocks); 1: RichTextModel,
// which parses and renders only the open end.
static void BM_ReplyBlocksPerThousandTokens(benchmark::State& state) {
  const int tokens = static_cast<int>(state.range(0));
  const bool growing = state.range(1) == 1;
  const std::vector<std::string> pieces = markdownTokens(tokens);
  const std::size_t measuredFrom = pieces.size() - 1000;
  std::string start;
  for (std::size_t i = 0; i < measuredFrom; ++i) start += pieces[i];
  for (auto _ : state) {
    state.PauseTiming();
    orvik::RichTextModel blocks(Qt::blue);
    std::string text = start;
    blocks.setText(text);
    state.ResumeTiming();
    for (std::size_t i = measuredFrom; i < pieces.size(); ++i) {
      text += pieces[i];
      if ((i - measuredFrom) % 8 != 7 && i + 1 != pieces.size()) continue;
      if (growing) blocks.setText(text);
      else benchmark::DoNotOptimize(orvik::RichTextBlocks::blocks(text, Qt::blue));
    }
  }
}
BENCHMARK(BM_ReplyBlocksPerThousandTokens)
    ->ArgsProduct({{1000, 5000, 10000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// From another chat to a chat of 500 messages, until its first frame is drawn.
static void BM_OpenLongChat(benchmark::State& state) {
  Window& w = shared();
  Conversation small = Conversation::started(false, false);
  Conversation big = Conversation::started(false, false);
  for (int i = 0; i < 500; ++i)
    big.messages.push_back({i % 2 ? Role::assistant : Role::user, paragraph(i) + "\n\n- one\n- two\n", {}, {}});
  w.model->chats().setConversations({small, big});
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

// The feed reader page showing all of 10,000 articles of 50 feeds, the list at its top; gives the list, or
// nullptr (with the benchmark's error) when the page has none.
static QQuickItem* showTenThousandArticles(Window& w, benchmark::State& bench) {
  FeedState state;
  for (int f = 0; f < 50; ++f) state.feeds.push_back(Feed::make("https://example.org/" + std::to_string(f), "Feed " + std::to_string(f)));
  const Date start = currentDate();
  for (int i = 0; i < 10000; ++i)
    state.items.push_back(FeedItem::make(std::to_string(100000 + i), state.feeds[static_cast<std::size_t>(i % 50)].id,
                                         "Article " + std::to_string(i) + " about the harbour and its boats",
                                         "https://example.org/a/" + std::to_string(i), start - std::chrono::minutes(i),
                                         "A short summary."));
  orvik::FeedsState& feeds = w.top->feeds();
  feeds.setFeedState(std::move(state));
  feeds.setFeedFilter(FeedFilter::all());
  feeds.setSelectedFeedItemID(std::nullopt);
  w.model->setSidebarMode(SidebarMode::rss);
  w.frame();
  auto* list = w.window->findChild<QQuickItem*>("articleList");
  if (!list) bench.SkipWithError("no article list");
  return list;
}

// Scrolling the list 40 points a frame, down and back up. Counters: mean and worst frame in milliseconds.
static void BM_FeedArticleScrollFrames(benchmark::State& state) {
  Window& w = shared();
  QQuickItem* list = showTenThousandArticles(w, state);
  if (!list) return;
  FrameTally tally;
  for (auto _ : state) {
    for (int step = 0; step < 400; ++step) {
      const double y = 40.0 * (step < 200 ? step : 400 - step);
      tally.time([&] {
        list->setProperty("contentY", y);
        w.frame();
      });
    }
  }
  state.counters["mean_ms"] = tally.meanMs();
  state.counters["worst_ms"] = tally.worstMs;
  w.model->setSidebarMode(SidebarMode::chats);
}
BENCHMARK(BM_FeedArticleScrollFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

// One Down key in the list: the next article selected and marked read, its row and the reader updated, and
// the frame drawn.
static void BM_FeedArticleKeyDown(benchmark::State& state) {
  Window& w = shared();
  QQuickItem* list = showTenThousandArticles(w, state);
  if (!list) return;
  list->forceActiveFocus();
  w.frame();
  for (auto _ : state) {
    QTest::keyClick(w.window, Qt::Key_Down);
    w.frame();
  }
  w.model->setSidebarMode(SidebarMode::chats);
}
BENCHMARK(BM_FeedArticleKeyDown)->Unit(benchmark::kMillisecond)->Iterations(200);
