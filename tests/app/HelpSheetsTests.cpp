#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>

#include "Library/KnowledgeBase.hpp"
#include "MainWindowFixture.hpp"
#include "Help/OnboardingView.hpp"
#include "Platform/SettingsStore.hpp"
#include "support/TestHttpServer.hpp"
#include "Help/HelpSheets.hpp"
#include "Library/LibrarySheets.hpp"

namespace help_sheets_tests {

using namespace orvik;
using namespace sundrelane;
using orvik::test::MainWindowTest;
using orvik::test::waitFor;
namespace fs = std::filesystem;

namespace {

// The very first launch: nothing stored, so the checklist greets the window and the intro plays.
class FirstRunTest : public MainWindowTest {
 protected:
  FirstRunTest() { firstRun = true; }

  // What the next launch reads from the same settings file.
  bool checklistAtNextLaunch() const {
    Services services;
    services.localServerURL = "http://127.0.0.1:9";
    AppModel next(std::make_shared<SettingsStore>(dir / "settings.json"), std::move(services));
    return next.sheets().isUp(HelpSheets::onboarding);
  }

  QObject* openChecklist() {
    QObject* sheet = find("onboardingSheet");
    EXPECT_NE(sheet, nullptr);
    if (sheet != nullptr) {
      EXPECT_TRUE(waitFor([&] { return sheet->property("opened").toBool(); }));
    }
    return sheet;
  }
};

TEST_F(FirstRunTest, ReturnMarksTheChecklistDoneForTheNextLaunch) {
  QObject* sheet = openChecklist();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(model->sheets().isUp(HelpSheets::onboarding));
  // Return finishes it from wherever the sheet put the focus; a button reached with Tab answers Return
  // itself, as every button does.
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !sheet->property("visible").toBool(); }));
  EXPECT_FALSE(model->sheets().isUp(HelpSheets::onboarding));
  EXPECT_TRUE(SettingsStore(dir / "settings.json").readBool("onboardingDone"));
  EXPECT_FALSE(checklistAtNextLaunch());

  // The Help menu brings it back with the statuses of now.
  QMetaObject::invokeMethod(find("checklistCommand"), "trigger");
  ASSERT_TRUE(waitFor([&] { return sheet->property("opened").toBool(); }));
}

TEST_F(FirstRunTest, AddASectionMarksItDoneAndOpensTheAddSectionSheet) {
  QObject* sheet = openChecklist();
  ASSERT_NE(sheet, nullptr);
  QObject* button = findIn(sheet, "checklistAction_wiki");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->property("text").toString(), "Add a section");
  QMetaObject::invokeMethod(button, "clicked");
  QObject* addWiki = openedSheet("addWikiSheet");
  ASSERT_NE(addWiki, nullptr);
  EXPECT_FALSE(sheet->property("visible").toBool());
  EXPECT_FALSE(model->sheets().isUp(HelpSheets::onboarding));
  EXPECT_FALSE(checklistAtNextLaunch());
}

TEST_F(FirstRunTest, EscapeClosesTheChecklistOnlyUntilTheNextLaunch) {
  QObject* sheet = openChecklist();
  ASSERT_NE(sheet, nullptr);
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !sheet->property("visible").toBool(); }));
  EXPECT_FALSE(model->sheets().isUp(HelpSheets::onboarding));
  EXPECT_FALSE(SettingsStore(dir / "settings.json").readBool("onboardingDone"));
  EXPECT_TRUE(checklistAtNextLaunch());
}

TEST_F(FirstRunTest, TheIntroPlaysOnceOverTheWindowAndEnds) {
  QQuickItem* overlay = item("introOverlay");
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(waitFor([&] { return view->playingIntro(); }));
  EXPECT_FALSE(model->introPending());
  EXPECT_TRUE(overlay->isVisible());
  // The line of the day stands under the name.
  QObject* line = find("introLine");
  ASSERT_TRUE(waitFor([&] { return !line->property("text").toString().isEmpty(); }));
  // It takes no click: the overlay holds nothing that accepts the mouse.
  EXPECT_EQ(overlay->acceptedMouseButtons(), Qt::NoButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->playingIntro(); }, 5000));
  ASSERT_TRUE(waitFor([&] { return !overlay->isVisible(); }));
  // A later offer in the same run plays nothing.
  view->offerIntro(false);
  EXPECT_FALSE(view->playingIntro());
}

TEST_F(MainWindowTest, TheIntroDoesNotPlayWhenTurnedOff) {
  settle();
  EXPECT_FALSE(model->introPending());
  EXPECT_FALSE(view->playingIntro());
  EXPECT_FALSE(item("introOverlay")->isVisible());
}

TEST(LaunchIntro, PlaysOnlyWhenOnAndTheDesktopAllowsMotion) {
  const struct {
    bool showIntro;
    bool reduced;
    bool plays;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.showIntro) + " " + std::to_string(c.reduced));
    orvik::test::TempDir dir;
    Services services;
    services.localServerURL = "http://127.0.0.1:9";
    AppModel model(std::make_shared<SettingsStore>(dir / "settings.json"), std::move(services));
    model.preferences().setShowIntro(c.showIntro);
    ContentView view;
    view.setModel(&model);
    view.offerIntro(c.reduced);
    EXPECT_EQ(view.playingIntro(), c.plays);
    EXPECT_FALSE(model.introPending());
    view.setPlayingIntro(false);
    view.offerIntro(false);  // once per run
    EXPECT_FALSE(view.playingIntro());
  }
}

// The checklist's rows against a scripted local model server.
class ChecklistRowsTest : public ::testing::Test {
 protected:
  orvik::test::TempDir dir;
  orvik::test::TestHttpServer server;
  std::unique_ptr<AppModel> model;
  // The Library whose sections the checklist counts lives beside the model.
  std::unique_ptr<App> app;

  void SetUp() override {
    Services services;
    services.localServerURL = server.baseURL();
    model = std::make_unique<AppModel>(std::make_shared<SettingsStore>(dir / "settings.json"), std::move(services));
    app = std::make_unique<App>(*model);
  }
  LibraryState& library() { return app->library(); }

  static QString status(const OnboardingView& rows, int row) {
    return rows.data(rows.index(row), OnboardingView::StatusRole).toString();
  }
  static QString state(const OnboardingView& rows, int row) {
    return rows.data(rows.index(row), OnboardingView::StateRole).toString();
  }
};

TEST_F(ChecklistRowsTest, RowsFollowTheServerAndTheSectionsAndSignalOnlyWhatChanged) {
  server.route("GET", "/api/tags",
               orvik::test::Response::text(R"({"models":[{"name":"llama3:8b"},{"name":"qwen3:4b"}]})",
                                           "application/json"));
  OnboardingView rows;
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  rows.setRecognitionModelFolder(QString::fromStdString((dir / "none").string()));
  rows.setModel(&app->help());
  ASSERT_EQ(rows.rowCount(), 6);
  EXPECT_EQ(status(rows, 0), "Not running");
  EXPECT_EQ(state(rows, 0), "attention");
  EXPECT_EQ(status(rows, 1), "None installed yet");
  EXPECT_EQ(status(rows, 2), "None yet");
  EXPECT_EQ(state(rows, 4), "unchecked");
  EXPECT_EQ(rows.data(rows.index(0), OnboardingView::ActionLabelRole).toString(), "Get Ollama");

  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  rows.refresh();
  ASSERT_TRUE(waitFor([&] { return app->models().ollamaRunning() && app->models().ollamaModels().size() == 2; }));
  EXPECT_EQ(status(rows, 0), "Running");
  EXPECT_EQ(state(rows, 0), "good");
  EXPECT_EQ(rows.data(rows.index(0), OnboardingView::ActionLabelRole).toString(), "");
  EXPECT_EQ(status(rows, 1), "2 installed");
  EXPECT_EQ(state(rows, 1), "good");
  // Besides the server's rows, only the dictation row, whose microphone is looked for from the first showing.
  for (const auto& signal : changed) {
    const int row = signal.at(0).value<QModelIndex>().row();
    EXPECT_TRUE(row < 2 || row == 3) << row;
  }

  // A section added elsewhere turns its row green.
  const fs::path work = dir / "Work";
  fs::create_directories(work);
  const std::string path = work.string();
  const Workspace section{Uuid::random(), "Work", Bytes(path.begin(), path.end()), "Work", "other", std::nullopt};
  library().setWorkspaces({section});
  EXPECT_EQ(status(rows, 2), "None yet");  // configured, not open yet
  library().setKbs({{section.id, std::make_shared<KnowledgeBase>(work)}});
  EXPECT_EQ(status(rows, 2), "1 added");
  EXPECT_EQ(state(rows, 2), "good");

  // The server stops answering: both of its rows need attention again.
  server.route("GET", "/api/tags", orvik::test::Response::text("", "text/plain", 500));
  rows.refresh();
  ASSERT_TRUE(waitFor([&] { return !app->models().ollamaRunning(); }));
  EXPECT_EQ(status(rows, 1), "None installed yet");
}

// The microphone is looked for only once the checklist shows, and after a frame: until the voice library
// answers, the row must not claim there is no microphone.
TEST_F(ChecklistRowsTest, TheDictationRowIsBeingCheckedUntilTheMicrophoneIsKnown) {
  OnboardingView rows;
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  rows.setModel(&app->help());
  constexpr int dictation = 3;
  ASSERT_EQ(rows.data(rows.index(dictation), OnboardingView::IdRole).toString(), "dictation");
  EXPECT_EQ(status(rows, dictation), "Checking…");
  EXPECT_EQ(state(rows, dictation), "unchecked");

  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  rows.refresh();
  ASSERT_TRUE(waitFor([&] { return status(rows, dictation) != "Checking…"; }));
  EXPECT_NE(state(rows, dictation), "unchecked");
  EXPECT_TRUE(std::any_of(changed.begin(), changed.end(), [](const QList<QVariant>& signal) {
    return signal.at(0).value<QModelIndex>().row() == dictation;
  }));
}

TEST_F(ChecklistRowsTest, TheButtonsDoWhatTheySay) {
  OnboardingView rows;
  rows.setModel(&app->help());
  int settingsOpened = 0;
  model->installSettingsOpener([&] { ++settingsOpened; });
  QSignalSpy links(&rows, &OnboardingView::linkRequested);
  model->sheets().open(HelpSheets::onboarding);

  rows.act(0);
  ASSERT_EQ(links.count(), 1);
  EXPECT_EQ(links.at(0).at(0).toString(), "https://ollama.com/download");
  rows.act(1);  // Open Models: the checklist stays
  EXPECT_EQ(settingsOpened, 1);
  EXPECT_TRUE(model->sheets().isUp(HelpSheets::onboarding));
  rows.act(4);  // the keychain row has no button
  rows.act(9);
  EXPECT_TRUE(model->sheets().isUp(HelpSheets::onboarding));
  EXPECT_FALSE(model->sheets().isUp(LibrarySheets::addSection));
  rows.act(2);
  EXPECT_FALSE(model->sheets().isUp(HelpSheets::onboarding));
  EXPECT_TRUE(model->sheets().isUp(LibrarySheets::addSection));
  EXPECT_TRUE(SettingsStore(dir / "settings.json").readBool("onboardingDone"));
}

TEST_F(MainWindowTest, TheHelpSheetListsEveryTopicAndShortcutAndWorksByKeyboard) {
  key(Qt::Key_Slash, Qt::ShiftModifier | Qt::ControlModifier);
  QObject* sheet = openedSheet("helpSheet");
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(find("helpDone")->property("activeFocus").toBool());
  for (const char* id : {"helpTopic_start", "helpTopic_voice", "helpTopic_window", "helpShortcuts"})
    EXPECT_NE(findIn(sheet, id), nullptr) << id;
  EXPECT_TRUE(find("helpTakeTour")->property("enabled").toBool());
  // The arrows and page keys scroll the topics; Return closes.
  auto* scroll = qobject_cast<QQuickItem*>(find("helpScroll"));
  ASSERT_NE(scroll, nullptr);
  QObject* flick = scroll->property("contentItem").value<QObject*>();
  ASSERT_NE(flick, nullptr);
  EXPECT_GT(flick->property("contentHeight").toDouble(), flick->property("height").toDouble());
  key(Qt::Key_PageDown);
  EXPECT_GT(flick->property("contentY").toDouble(), 0);
  key(Qt::Key_End);
  EXPECT_NEAR(flick->property("contentY").toDouble(),
              flick->property("contentHeight").toDouble() - flick->property("height").toDouble(), 1);
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !model->sheets().isUp(HelpSheets::help); }));
}

// On X11 a press of Shift+Ctrl+/ also reads as Ctrl+/ (the shortcuts key) beside Shift+Ctrl+? (the help
// key), so the window's shortcut map finds two matches and hands one of them an ambiguous activation; the
// help key shown in the Help menu must still open the help, and Ctrl+/ alone the shortcuts.
TEST_F(MainWindowTest, ShiftCtrlSlashOpensTheHelpWhenItAlsoReadsAsCtrlSlash) {
  for (const char* matched : {"helpCharacterKey", "shortcutsKey"}) {
    SCOPED_TRACE(matched);
    QObject* shortcut = find(matched);
    ASSERT_NE(shortcut, nullptr);
    QTest::keyPress(window, Qt::Key_Shift);
    QTest::keyPress(window, Qt::Key_Control, Qt::ShiftModifier);
    // What the shortcut map does with two matches: one of them is activated ambiguously.
    QMetaObject::invokeMethod(shortcut, "activatedAmbiguously");
    QTest::keyRelease(window, Qt::Key_Control, Qt::ShiftModifier);
    QTest::keyRelease(window, Qt::Key_Shift);
    EXPECT_TRUE(model->sheets().isUp(HelpSheets::help));
    EXPECT_FALSE(model->sheets().isUp(HelpSheets::shortcuts));
    model->sheets().close(HelpSheets::help);
    settle();

    QTest::keyPress(window, Qt::Key_Control);
    QMetaObject::invokeMethod(shortcut, "activatedAmbiguously");
    QTest::keyRelease(window, Qt::Key_Control);
    EXPECT_TRUE(model->sheets().isUp(HelpSheets::shortcuts));
    EXPECT_FALSE(model->sheets().isUp(HelpSheets::help));
    model->sheets().close(HelpSheets::shortcuts);
    settle();
  }
}

TEST_F(MainWindowTest, TheShortcutSheetShowsTheGlobalShortcutAsItIsNow) {
  model->preferences().setGlobalShortcut(AppModel::defaultGlobalShortcut());
  model->preferences().setGlobalShortcutAction(GlobalShortcutAction::front);
  key(Qt::Key_Slash, Qt::ControlModifier);
  QObject* sheet = openedSheet("shortcutsSheet");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(find("globalShortcutKeys")->property("text").toString(), "Meta+Alt+Y");
  EXPECT_EQ(find("globalShortcutMeaning")->property("text").toString(), "Bring Orvik to the front");
  model->preferences().setGlobalShortcutAction(GlobalShortcutAction::dictate);
  EXPECT_EQ(find("globalShortcutMeaning")->property("text").toString(),
            "Bring Orvik to the front and start dictation");
  EXPECT_FALSE(find("chooseGlobalShortcut")->property("visible").toBool());

  // With none set: the three rows of the unset case; choosing one closes the sheet for the settings window.
  int settingsOpened = 0;
  model->installSettingsOpener([&] { ++settingsOpened; });
  model->preferences().setGlobalShortcut(std::nullopt);
  QObject* choose = find("chooseGlobalShortcut");
  ASSERT_TRUE(waitFor([&] { return choose->property("visible").toBool(); }));
  EXPECT_TRUE(find("noGlobalShortcut")->property("visible").toBool());
  QMetaObject::invokeMethod(choose, "clicked");
  ASSERT_TRUE(waitFor([&] { return !model->sheets().isUp(HelpSheets::shortcuts); }));
  EXPECT_EQ(settingsOpened, 1);

  // Return closes it.
  key(Qt::Key_Slash, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return sheet->property("opened").toBool(); }));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !model->sheets().isUp(HelpSheets::shortcuts); }));
}

}  // namespace

}  // namespace help_sheets_tests
