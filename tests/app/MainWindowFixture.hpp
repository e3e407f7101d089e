#pragma once

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/App.hpp"
#include "App/Startup.hpp"
#include "AppModel/AppModel.hpp"
#include "AppModel/ContentView.hpp"
#include "FakeSynthesiser.hpp"
#include "FakeTimers.hpp"
#include "support/TempDir.hpp"

namespace orvik::test {

// Runs the event loop until `condition` holds, for at most three seconds; gives whether it held.
inline bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 3000); }

// The real main window, loaded offscreen on a fresh AppModel whose settings and Trash live in a temporary
// folder. The window is active, so its keys reach the menu commands.
class MainWindowTest : public ::testing::Test {
 protected:
  TempDir dir;
  // The clock of the model's timers (notices clear on it).
  std::shared_ptr<FakeTimers::Clock> clock = std::make_shared<FakeTimers::Clock>();
  // What the model makes its providers with; a test replaces it whenever it likes.
  ProviderFactory providerFactory = &sundrelane::makeProvider;
  // The synthesiser the model reads aloud with (what it was asked, and its ends, are the test's).
  FakeSynthesiser* synthesiser = nullptr;
  // The PBKDF2 counts of the model's new locks; a fixture changes them before SetUp.
  LockCost lockCost;
  // The recogniser of every dictation; none (this computer has none) unless a fixture sets one before SetUp.
  std::shared_ptr<DictationSession> dictation;
  // What the model handed to the desktop: links, and files to show in the file manager.
  std::vector<std::string> openedUrls;
  std::vector<std::filesystem::path> revealedFiles;
  // Set by a fixture's constructor to launch as the very first time: nothing stored, so the setup checklist
  // and the launch intro come up.
  bool firstRun = false;
  // Set to false by a fixture's constructor for a user past the first run who has not seen the guided tour
  // yet, so that it starts a moment after the window shows.
  bool tourSeen = true;
  // Set by a fixture's constructor to ask the app for something before its window is made.
  std::function<void()> beforeWindow;
  // Set to false by a fixture's constructor to meet the window before its first frame: SetUp then returns as
  // the window is loaded, before the event loop has run.
  bool waitForFirstFrame = true;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<App> app;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
  ContentView* view = nullptr;

  void SetUp() override;
  NotesState& notes() { return app->notes(); }
  CalendarState& calendar() { return app->calendar(); }
  LibraryState& library() const { return app->library(); }
  DocumentsState& documents() { return app->documents(); }
  PaletteState& palette() { return app->palette(); }
  LocksState& locks() { return app->locks(); }
  ModelsState& models() { return app->models(); }
  ChatsState& chats() { return app->chats(); }
  SendState& sending() { return app->sending(); }
  VoiceState& voice() { return app->voice(); }
  void TearDown() override;
  // Whether the window has made what it makes after its first frame (the palette, the tour); SetUp
  // waits for it, so a test finds them.
  bool madeAfterFirstFrame() const;

  // The object of the window named `name`, or nullptr.
  QObject* find(const char* name) const;
  QQuickItem* item(const char* name) const { return qobject_cast<QQuickItem*>(find(name)); }
  // Whether the sheet `name` is open: sheets are made the first time they come up, so one never opened
  // does not exist yet.
  bool sheetOpen(const char* name) const {
    QObject* sheet = find(name);
    return sheet != nullptr && sheet->property("opened").toBool();
  }
  // The sheet `name` once it is open, or nullptr when it does not open.
  QObject* openedSheet(const char* name) const {
    return waitFor([&] { return sheetOpen(name); }) ? find(name) : nullptr;
  }
  // The centre of `name` in window coordinates.
  QPoint centreOf(const char* name) const;
  // The object named `name` at or below `root`, through both the object tree and the visual tree.
  static QObject* findIn(QObject* root, const QString& name);
  // Every visible item at or below `root` whose property `property` equals `value`.
  static QList<QQuickItem*> itemsWith(QQuickItem* root, const char* property, const QVariant& value);
  // Every menu of the window, each once: the menu bar's, and the context menus in its content, those made
  // on first opening included.
  QList<QObject*> menus() const;
  // Makes every menu, popover and dialog at or below `root` that is made the first time it is asked for
  // (and those they hold in turn), as asking would, without opening it.
  static void makeOnDemand(QObject* root);
  // The centre of `target` in window coordinates.
  static QPoint centre(QQuickItem* target);
  // Lets the window lay out what changed and drops the items it threw away.
  static void settle();
  // The engine's binding-loop warnings from now until the test ends, as the engine words them.
  std::shared_ptr<QStringList> bindingLoops() const;
  // Makes the QML `source` (imports of QtQuick, its Controls and Orvik come with it, and the window's
  // ContentView is `testView`) over the window's content at `geometry`; the item lives until the window
  // goes.
  QQuickItem* mount(const QByteArray& source, const QRectF& geometry) const;
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::keyClick(window, key, modifiers);
  }

  // What Tab does in the open popup `popup` (a sheet), from the control that has the keys: the controls it
  // stops at, once round; the controls of the popup that take Tab but were never reached; and the stops
  // at which the control was not in sight, inside the window and inside every view that clips it (a
  // sheet's scrolled rows). Each is named by its objectName, else its text, else its type.
  struct TabRound {
    QStringList reached;
    QStringList unreached;
    QStringList outOfSight;
  };
  TabRound tabRound(QObject* popup);
  // Whether `item` is seen whole, inside the window and every view that clips it; an item taller than such
  // a view counts while its top part fills the view.
  bool inSight(QQuickItem* item) const;
  // The window at this size, laid out again.
  void resizeTo(int width, int height);
  static QString nameOf(const QQuickItem* item);
};

}  // namespace orvik::test
