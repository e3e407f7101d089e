#include "App/Startup.hpp"

#include <QElapsedTimer>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "App/AccessibleItem.hpp"
#include "App/FirstFrameMark.hpp"
#include "App/RefusingNetworkAccess.hpp"
#include "AppModel/ContentView.hpp"
#include "Icons/IconProvider.hpp"
#include "Navigation/WindowFit.hpp"

#include <algorithm>
#include <cstdio>

namespace orvik {

namespace {

// The application engine passes every URL it resolves through its file selector, which looks for
// "+selector" folders beside the file: several resource lookups for each image the window makes, a tenth
// of its start. Only QML files come in variants (the dialogs' per style), so this hands the selector QML
// and scripts alone; it lives as long as the engine, which does not own it.
class QmlOnlySelection final : public QObject, public QQmlAbstractUrlInterceptor {
 public:
  QmlOnlySelection(QQmlEngine& engine, QList<QQmlAbstractUrlInterceptor*> selectors)
      : QObject(&engine), selectors_(std::move(selectors)) {}

  QUrl intercept(const QUrl& url, DataType type) override {
    if (type == UrlString) {
      const QString path = url.path();
      if (!path.endsWith(QLatin1String(".qml")) && !path.endsWith(QLatin1String(".js")) &&
          !path.endsWith(QLatin1String(".mjs")))
        return url;
    }
    QUrl result = url;
    for (QQmlAbstractUrlInterceptor* selector : selectors_) result = selector->intercept(result, type);
    return result;
  }

 private:
  QList<QQmlAbstractUrlInterceptor*> selectors_;
};

// With ORVIK_GUI_DELAY_PROBE set (the start-up benchmark sets it), this thread is woken every 10 ms for the
// three seconds after the first frame, and the latest any wake-up came is written to the standard error at
// their end: the longest the window could not have answered a key or a click while start-up went on. The
// wake-ups start ahead of the start-up work queued for the same frame, so a first one it holds up counts too.
void probeGuiDelay(QObject& owner) {
  constexpr qint64 interval = 10, span = 3000;
  auto* timer = new QTimer(&owner);
  timer->setTimerType(Qt::PreciseTimer);
  timer->setInterval(int(interval));
  struct Times {
    QElapsedTimer since;
    qint64 last = 0;
    qint64 worst = 0;
  };
  auto times = std::make_shared<Times>();
  times->since.start();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, times] {
    const qint64 now = times->since.nsecsElapsed();
    times->worst = std::max(times->worst, now - times->last - interval * 1'000'000);
    times->last = now;
    if (now < span * 1'000'000) return;
    std::fprintf(stderr, "orvik: worst gui delay %.1f ms\n", double(times->worst) / 1e6);
    timer->deleteLater();
  });
  timer->start();
}

void selectQmlOnly(QQmlEngine& engine) {
  const QList<QQmlAbstractUrlInterceptor*> selectors = engine.urlInterceptors();
  for (QQmlAbstractUrlInterceptor* selector : selectors) engine.removeUrlInterceptor(selector);
  engine.addUrlInterceptor(new QmlOnlySelection(engine, selectors));
}

}  // namespace

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine) {
  selectQmlOnly(engine);
  engine.addImageProvider(QStringLiteral("icon"), new IconProvider);
  static RefusingNetworkAccessFactory refusing;  // engines do not own their factory
  engine.setNetworkAccessManagerFactory(&refusing);
  // Where the feature modules (Orvik.Chat, ...) keep their qmldir; Qt 6.5 looks there by itself.
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  // Qt Quick Controls install their accessibility factory as their module loads, and an interface once made
  // is kept: with a screen reader running, the sheets made while the window loads would be answered for by
  // theirs. The module is loaded first, so that ours is ahead of it before any item is made.
  {
    QQmlComponent controls(&engine);
    controls.setData("import QtQuick.Controls\nimport QtQml\nQtObject {}", QUrl());
    delete controls.create();
  }
  installAccessibleItems();
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvik/Main/Main.qml")));
  // Ahead of any factory a module installed as the window loaded.
  installAccessibleItems();
  const auto roots = engine.rootObjects();
  if (roots.isEmpty()) return nullptr;
  auto* window = qobject_cast<QQuickWindow*>(roots.first());
  if (window == nullptr) return nullptr;
  fitToScreen(*window);
  markFirstFrame(*window);
  if (!qEnvironmentVariableIsEmpty("ORVIK_GUI_DELAY_PROBE"))
    afterFirstFrame(*window, [window = QPointer<QQuickWindow>(window)] {
      if (window) probeGuiDelay(*window);
    });
  if (auto* view = window->findChild<ContentView*>())
    afterFirstFrame(*window, [view = QPointer<ContentView>(view)] {
      if (view) view->setFirstFrameDrawn();
    });
  return window;
}

void fitToScreen(QQuickWindow& window) {
  using sundrelane::WindowFit::Size;
  const QScreen* screen = window.screen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  const auto size = [](QSize s) { return Size{double(s.width()), double(s.height())}; };
  // Qt's "no bound" is a maximum of 2^24 - 1.
  constexpr int noBound = (1 << 24) - 1;
  const auto bound = [](int extent) { return extent >= noBound ? 0.0 : double(extent); };
  const auto fit = sundrelane::WindowFit::fit(size(window.size()), size(window.minimumSize()),
                                              {bound(window.maximumWidth()), bound(window.maximumHeight())},
                                              size(free.size()));
  const auto whole = [](double extent) { return int(extent); };
  window.setMinimumSize({whole(fit.minimum.width), whole(fit.minimum.height)});
  window.setMaximumSize({fit.maximum.width > 0 ? whole(fit.maximum.width) : noBound,
                         fit.maximum.height > 0 ? whole(fit.maximum.height) : noBound});
  window.resize(whole(fit.size.width), whole(fit.size.height));
}

void afterFirstFrame(QQuickWindow& window, std::function<void()> start, std::chrono::milliseconds longest) {
  struct Once {
    std::function<void()> start;
    QMetaObject::Connection frames;
  };
  auto once = std::make_shared<Once>(Once{std::move(start), {}});
  const auto run = [once] {
    if (!once->start) return;
    QObject::disconnect(once->frames);
    const std::function<void()> start = std::move(once->start);
    once->start = nullptr;
    start();
  };
  // The render thread tells of the frame; the start runs on this thread.
  once->frames = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, run, Qt::QueuedConnection);
  QTimer::singleShot(longest, &window, run);
}

}  // namespace orvik
