/*
 * Drives the help's state and its three views, the shortcut sheet, the checklist and the intro,
 * with a fake host in place of the app. A view reads nothing until setModel gives it the state,
 * which passes its questions and requests on to the host. Settings announce their own changes, but
 * the fake's server and section fields are plain values, so a test changes them first and then
 * emits the signal itself. The host is declared before the state and the state before the view, so
 * each outlives what refers to it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Calendar/CalendarMath.hpp"
#include "Help/HelpState.hpp"
#include "Help/HelpView.hpp"
#include "Help/IntroView.hpp"
#include "Help/OnboardingView.hpp"
#include "Onboarding/ShortcutList.hpp"
#include "support/TempDir.hpp"

namespace help_state_tests {

using namespace orvik;
using namespace sundrelane;
using namespace std::chrono_literals;

namespace {

// A local model server whose answer the test sets; it counts the times it is asked again.
class SetServer final : public ModelSource {
 public:
  SetServer() : ModelSource(nullptr) {}

  // Setting these fields signals nothing; views learn of the change when the test emits
  // localModelsChanged.
  bool running = false;
  StringList installed;
  int asked = 0;

  bool ollamaRunning() const override { return running; }
  const StringList& ollamaModels() const override { return installed; }
  // Only counts the call and ends without suspending, so the count can be read right after a
  // refresh. It emits no signal and leaves the fields alone; the co_return is what makes it a
  // coroutine.
  QCoro::Task<> refreshOllama() override {
    ++asked;
    co_return;
  }
};

// A host with its own settings, server, sections and day; it records what the help asked of it.
class FakeHelpHost final : public HelpHost {
 public:
  explicit FakeHelpHost(const std::filesystem::path& settings)
      : preferences_(std::make_shared<SettingsStore>(settings), Preferences::Hooks{}) {}

  // Mutable because the host's const accessors hand out non-const references; preferences_ is
  // mutable for the same reason.
  mutable SetServer server;
  // The count and the open flag are set separately, so a test can have a section that is listed
  // while no folder is open.
  std::size_t sections = 0;
  bool open = false;
  std::vector<CalendarEvent> events;
  std::vector<TodoItem> todoList;
  // Requests in the order they came. Comparing the whole list catches a missing request, an extra
  // one and a wrong order alike.
  std::vector<std::string> asked;

  Preferences& preferences() const override { return preferences_; }
  ModelSource& models() const override { return server; }
  std::size_t sectionCount() const override { return sections; }
  bool hasOpenSection() const override { return open; }
  const std::vector<CalendarEvent>& calendarEvents() const override { return events; }
  const std::vector<TodoItem>& todos() const override { return todoList; }
  void openSettings(const std::string& pane) override { asked.push_back("settings " + pane); }
  void finishOnboarding(bool addSection) override { asked.push_back(addSection ? "finish, add" : "finish"); }
  void startTour() override { asked.push_back("tour"); }

 private:
  mutable Preferences preferences_;
};

QString status(const OnboardingView& rows, int row) {
  return rows.data(rows.index(row), OnboardingView::StatusRole).toString();
}

}  // namespace

TEST(HelpState, TheShortcutSheetFollowsTheHostsSettingsAndOpensTheSettingsOnTheLastPane) {
  test::TempDir dir;
  FakeHelpHost host(dir / "settings.json");
  HelpState state(host, nullptr);
  HelpView help;
  EXPECT_EQ(help.globalKeys(), "");
  help.openSettings();  // without a state: nothing to ask
  EXPECT_TRUE(host.asked.empty());

  help.setModel(&state);
  EXPECT_EQ(help.globalKeys(), "");
  // Created after setModel, so a signal sent on attaching is not counted. The checks ask for at
  // least one signal, leaving open how many a single change may send.
  QSignalSpy changed(&help, &HelpView::globalShortcutChanged);
  host.preferences().setGlobalShortcut(ShortcutKey{32, 0x0C000000, "Ctrl+Alt+Space"});
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(help.globalKeys(), "Ctrl+Alt+Space");
  // Starts the count again, so the next check cannot pass on the signals of the key change.
  changed.clear();
  host.preferences().setGlobalShortcutAction(GlobalShortcutAction::dictate);
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(help.globalMeaning().toStdString(), ShortcutList::globalShortcutMeaning(GlobalShortcutAction::dictate));

  help.openSettings();
  // A single entry shows that the call made before the state was set was not remembered and
  // carried out later.
  EXPECT_EQ(host.asked, std::vector<std::string>{"settings "});

  // Following none drops the settings' changes.
  help.setModel(nullptr);
  changed.clear();
  host.preferences().setGlobalShortcut(std::nullopt);
  EXPECT_EQ(changed.count(), 0);
}

TEST(HelpState, TheChecklistFollowsTheHostsServerAndSectionsAndItsButtonsReachTheHost) {
  test::TempDir dir;
  FakeHelpHost host(dir / "settings.json");
  HelpState state(host, nullptr);
  OnboardingView rows;
  // Checks the model's signals and indexes throughout the test and aborts at the first
  // inconsistency.
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // This folder is never created, so no recognition model is found there, whatever the machine has
  // installed.
  rows.setRecognitionModelFolder(QString::fromStdString((dir / "none").string()));
  rows.setModel(&state);
  EXPECT_EQ(status(rows, 0), "Not running");
  EXPECT_EQ(status(rows, 2), "None yet");

  host.server.running = true;
  host.server.installed = {"qwen3:4b"};
  emit host.server.localModelsChanged();
  EXPECT_EQ(status(rows, 0), "Running");
  EXPECT_EQ(status(rows, 1), "1 installed");

  rows.act(1);
  rows.act(2);

  host.sections = 1;
  // The state carries this signal, not the host, so it has to be emitted here after the host's
  // field has changed.
  emit state.sectionsChanged();
  EXPECT_EQ(status(rows, 2), "None yet");  // listed, its folder not open
  host.open = true;
  emit state.sectionsChanged();
  EXPECT_EQ(status(rows, 2), "1 added");

  rows.refresh();
  EXPECT_EQ(host.server.asked, 1);
  rows.act(2);  // a section is open: the row has no button any more
  rows.done();
  // Traced: act(1) asks for the settings, the first act(2) finishes and adds a section, and done()
  // only finishes. The second act(2) leaves no entry, because the row lost its button once a
  // section was open.
  EXPECT_EQ(host.asked, (std::vector<std::string>{"settings assistant", "finish, add", "finish"}));
}

TEST(HelpState, TheIntroReadsTheChoiceAndCountsTodaysEventsAndTheOpenTodos) {
  test::TempDir dir;
  FakeHelpHost host(dir / "settings.json");
  HelpState state(host, nullptr);
  const Date now = currentDate();
  // Starts at this very moment, so it falls on today at whatever hour the test runs; the event
  // seven days back must not be counted.
  host.events = {CalendarEvent::make("Today", now, now + 1min, false),
                 CalendarEvent::make("Last week", now - 7 * 24h, now - 7 * 24h + 1h, false)};
  // Of the three to-dos only this one is done, which leaves two open: one for nobody in particular
  // and one for Sam.
  TodoItem done = TodoItem::make("Done", std::nullopt, std::nullopt, std::nullopt, now);
  done.done = true;
  host.todoList = {TodoItem::make("Open", std::nullopt, std::nullopt, std::nullopt, now), done,
                   TodoItem::make("For Sam", std::nullopt, std::nullopt, std::string("Sam"), now)};

  IntroView intro;
  intro.prepare();  // without a state: the default stays
  EXPECT_EQ(intro.content(), "quote");

  intro.setModel(&state);
  struct Case {
    IntroContent choice;
    const char* content;
    bool hasLine;
  };
  // The summary has to stay last, because the check after the loop reads the line this final turn
  // leaves behind.
  for (const Case& c : {Case{IntroContent::name, "name", false}, Case{IntroContent::nothing, "nothing", false},
                        Case{IntroContent::time, "time", true}, Case{IntroContent::summary, "summary", true}}) {
    SCOPED_TRACE(c.content);
    host.preferences().setIntroContent(c.choice);
    // A new spy each turn starts from zero, so every prepare() must announce itself exactly once.
    QSignalSpy prepared(&intro, &IntroView::prepared);
    intro.prepare();
    EXPECT_EQ(prepared.count(), 1);
    EXPECT_EQ(intro.content(), c.content);
    EXPECT_EQ(!intro.line().isEmpty(), c.hasLine);
  }
  // One event today, and two open to-dos whoever they are for.
  EXPECT_EQ(intro.line().toStdString(), CalendarMath::daySummary(1, 2));
}

}  // namespace help_state_tests
