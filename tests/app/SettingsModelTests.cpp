/*
 * Checks the models behind the settings panes first on their own, then through real windows. The
 * first tests build an AppModel over a temporary settings file and an in-memory keychain, change
 * its state or drive the row models, and read back what a view would show. The later ones use the
 * main window's fixture, press the preferences key and find windows and panes by object name,
 * waiting on the event loop because these appear asynchronously. The network gate is shared by the
 * whole process, so the test that changes it puts it back.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include "AppModel/AppModel.hpp"
#include "ChatModelFixture.hpp"
#include "FakeTimers.hpp"
#include "Help/OnboardingView.hpp"
#include "MainWindowFixture.hpp"
#include "Records/InMemoryKeychain.hpp"
#include "Platform/NetworkGate.hpp"
#include "Settings/KillSwitchLine.hpp"
#include "Settings/ModelRows.hpp"
#include "Settings/PlaceRows.hpp"
#include "Settings/SettingsWindow.hpp"
#include "support/TempDir.hpp"

namespace settings_model_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

// Runs the event loop until the condition holds, for five seconds at most, and returns false if it
// never did.
bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

// Member order counts: makeModel runs as the initializer of model and uses dir and memory, so both
// must be declared above it. They are also destroyed after it.
class SettingsModelTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::shared_ptr<InMemoryKeychain> memory = std::make_shared<InMemoryKeychain>();
  std::unique_ptr<AppModel> model = makeModel();

  // Whatever timers the caller passes are replaced by fake ones with their own clock. A second
  // call would give a model over the same settings file and the same keychain memory.
  std::unique_ptr<AppModel> makeModel(Services services = {}) {
    services.timers = std::make_unique<test::FakeTimers>(std::make_shared<test::FakeTimers::Clock>());
    auto m = std::make_unique<AppModel>(std::make_shared<SettingsStore>(dir / "settings.json"), std::move(services));
    m->keychain = KeychainStore("test.service", memory);
    return m;
  }
};

}  // namespace

TEST_F(SettingsModelTest, TheInstalledModelsMarkOneTheLocalServerForwardsElsewhere) {
  App app(*model);
  ModelRows rows;
  // The rows get their settings before the lists are filled, so the titles below must reflect what
  // is set later. Both models are installed, but just the one also in the remote list gets the
  // suffix.
  rows.setModel(&app.settings());
  app.models().setOllamaModels({"big:cloud", "qwen3:8b"});
  app.models().setRemoteModels({"big:cloud"});
  EXPECT_EQ(rows.installedTitle("big:cloud"), "big:cloud (runs elsewhere)");
  EXPECT_EQ(rows.installedTitle("qwen3:8b"), "qwen3:8b");
}

TEST_F(SettingsModelTest, TheKillSwitchLineSaysWhatTheSwitchDoesWithTheVPNStateNow) {
  struct Case {
    bool on;
    VPNStatus vpn;
    bool shown;
    bool allowed;
    bool blocks;
  };
  // The line is shown exactly when the switch is on, and allowed exactly when a VPN is connected.
  // Outbound traffic is blocked when the switch is on without a connected VPN, and an unknown
  // state counts as not connected: {true, unknown} gives shown, not allowed, blocked.
  const Case cases[] = {
      {false, VPNStatus::connected, false, true, false},  {false, VPNStatus::notConnected, false, false, false},
      {false, VPNStatus::unknown, false, false, false},   {true, VPNStatus::connected, true, true, false},
      {true, VPNStatus::notConnected, true, false, true}, {true, VPNStatus::unknown, true, false, true},
  };
  App app(*model);
  KillSwitchLine line;
  line.setModel(&app.settings());
  QSignalSpy changes(&line, &KillSwitchLine::changed);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.vpn)) + (c.on ? ", switch on" : ", switch off"));
    changes.clear();
    model->setVpnStatus(c.vpn);
    model->preferences().setVpnKillSwitch(c.on);
    // Neighbouring cases differ in VPN state, so a change is due even where the switch stays off,
    // as from notConnected to unknown.
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(line.shown(), c.shown);
    EXPECT_EQ(line.allowed(), c.allowed);
    EXPECT_EQ(line.text().startsWith(c.allowed ? "A VPN is connected" : "No VPN is reported"), true);
    EXPECT_EQ(NetworkGate::shared().blocksOutbound(), c.blocks);
    model->preferences().setVpnKillSwitch(false);
  }
  // Later tests in this process share the gate, so it is left with the switch off.
  NetworkGate::shared().configure(false, VPNStatus::unknown);
}

// The order, the shown places and the drops of the appearance settings' place list, which moves its rows
// rather than resetting them.
TEST_F(SettingsModelTest, PlaceRowsFollowTheOrderAndTakeOnlyAPlacesDrop) {
  App app(*model);
  PlaceRows rows;
  // Attached before setModel so that filling the rows is checked too. In Fatal mode a signal that
  // doesn't fit the model's contents ends the run.
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  rows.setModel(&app.settings());
  const auto order = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < rows.rowCount(); ++i) out.push_back(rows.index(i).data(PlaceRows::TabRole).toString().toStdString());
    return out;
  };
  const std::vector<std::string> defaults{"search", "orvikAI", "friends", "browser", "rss", "mail", "notes", "library"};
  ASSERT_EQ(order(), defaults);
  EXPECT_EQ(rows.index(4).data(PlaceRows::KeysRole).toString(), "Shift+Ctrl+R");
  EXPECT_EQ(rows.index(4).data(PlaceRows::TitleRole).toString(), "RSS Reader");

  // Both spies start after setModel, so they count just what the drops and moves below cause.
  QSignalSpy moved(&rows, &QAbstractItemModel::rowsMoved);
  QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
  const QString payloadOfSearch = rows.index(0).data(PlaceRows::PayloadRole).toString();
  // Dragging down, the row takes the target's place and the rows between move up: search goes from
  // 0 to 7 and library from 7 to 6. Dragging up, below, it lands ahead of the target.
  EXPECT_TRUE(rows.drop(payloadOfSearch, "library"));  // the top row onto the bottom one
  EXPECT_EQ(order(), (std::vector<std::string>{"orvikAI", "friends", "browser", "rss", "mail", "notes", "library", "search"}));
  EXPECT_TRUE(rows.drop(rows.index(7).data(PlaceRows::PayloadRole).toString(), "orvikAI"));  // and back to the top
  EXPECT_EQ(order(), defaults);
  EXPECT_TRUE(rows.drop(payloadOfSearch, "search"));  // onto itself: accepted, nothing moves
  EXPECT_EQ(order(), defaults);
  EXPECT_EQ(moved.count(), 2);

  // Refused are a payload of another kind, a bare place id without its wrapping, and an empty one.
  // The stored order must stay untouched as well.
  for (const char* foreign : {R"({"kind":"context","id":"To-do"})", "search", ""})
    EXPECT_FALSE(rows.drop(foreign, "mail")) << foreign;
  EXPECT_EQ(model->preferences().tabOrder(), defaultSidebarOrder());

  // Mail goes from row 5 to 4 and changes places with rss. Search is at row 0 already, and moving
  // it up neither wraps round nor changes anything.
  rows.moveBy("mail", -1);
  rows.moveBy("search", -1);  // already first
  EXPECT_EQ(order(), (std::vector<std::string>{"search", "orvikAI", "friends", "browser", "mail", "rss", "notes", "library"}));

  rows.setShown("orvikAI", false);
  rows.setShown("search", false);
  EXPECT_EQ(model->preferences().hiddenTabs(), (std::set<SidebarTab>{SidebarTab::search, SidebarTab::orvikAI}));
  EXPECT_FALSE(rows.index(0).data(PlaceRows::ShownRole).toBool());
  EXPECT_EQ(rows.rowCount(), 8) << "hidden places stay listed";
  // Resetting brings back the order alone; the hidden places stay hidden. It too must move rows,
  // as the reset count at the end covers it.
  rows.resetOrder();
  EXPECT_EQ(order(), defaults);
  EXPECT_EQ(model->preferences().hiddenTabs(), (std::set<SidebarTab>{SidebarTab::search, SidebarTab::orvikAI}));
  rows.setShown("search", true);
  EXPECT_TRUE(rows.index(0).data(PlaceRows::ShownRole).toBool());
  EXPECT_EQ(model->preferences().hiddenTabs(), std::set<SidebarTab>{SidebarTab::orvikAI});
  EXPECT_EQ(reset.count(), 0);
}

using namespace ::orvik::test;

TEST_F(MainWindowTest, PreferencesKeyOpensTheOneSettingsWindow) {
  model->installSettingsOpener(settingsOpener(*engine));
  // Visibility is checked because Qt also lists top-level windows that exist but are hidden.
  const auto settingsWindows = [] {
    int shown = 0;
    for (QWindow* w : QGuiApplication::topLevelWindows())
      if (w->objectName() == "settingsWindow" && w->isVisible()) ++shown;
    return shown;
  };
  EXPECT_EQ(settingsWindows(), 0);
  key(Qt::Key_Comma, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return settingsWindows() == 1; }));
  // It opens with the keyboard on its first tab.
  QQuickWindow* settings = nullptr;
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (w->objectName() == "settingsWindow") settings = qobject_cast<QQuickWindow*>(w);
  ASSERT_NE(settings, nullptr);
  // Activation is a request to the window system, so the focus item may still be null at first;
  // hence the wait and the null check.
  settings->requestActivate();
  EXPECT_TRUE(waitFor([&] {
    return settings->activeFocusItem() && settings->activeFocusItem()->objectName().startsWith("tab-");
  }));
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  key(Qt::Key_Comma, Qt::ControlModifier);
  // A second window that must not appear gives nothing to wait for, so a short fixed wait lets one
  // show up before counting.
  QTest::qWait(50);
  EXPECT_EQ(settingsWindows(), 1);
}

// The setup checklist's "Open Models" shows the models, wherever the settings window was left: on its
// first pane, or on the assistant's keys.
TEST_F(MainWindowTest, OpenModelsInTheChecklistShowsTheModels) {
  model->installSettingsOpener(settingsOpener(*engine));
  OnboardingView checklist;
  checklist.setModel(&app->help());
  const auto settings = [] {
    for (QWindow* w : QGuiApplication::topLevelWindows())
      if (w->objectName() == "settingsWindow" && w->isVisible()) return qobject_cast<QQuickWindow*>(w);
    // The cast gives both returns the same type, which the lambda needs to deduce its own.
    return static_cast<QQuickWindow*>(nullptr);
  };
  // Looks everything up afresh on each call, so it can be polled while panes come and go; no
  // window or no such pane counts as not showing.
  const auto showsModels = [&] {
    QQuickWindow* shown = settings();
    auto* models = shown ? qobject_cast<QQuickItem*>(findIn(shown->contentItem(), "modelsSettings")) : nullptr;
    return models != nullptr && models->isVisible();
  };
  // Opened by the key first, so that the checklist meets a window already standing on a pane
  // without the models.
  key(Qt::Key_Comma, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return settings() != nullptr; }));
  EXPECT_FALSE(showsModels());

  checklist.act(1);
  EXPECT_TRUE(waitFor(showsModels));
  auto* pane = findIn(settings()->contentItem(), "orvikAISettings");
  ASSERT_NE(pane, nullptr);
  pane->setProperty("part", QStringLiteral("API keys"));
  // Waiting for the models to vanish makes sure the last check sees the second act at work, not
  // what the first left behind.
  ASSERT_TRUE(waitFor([&] { return !showsModels(); }));
  checklist.act(1);
  EXPECT_TRUE(waitFor(showsModels));
}

}  // namespace settings_model_tests
