#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include <fstream>

#include "AppModel/AppModel.hpp"
#include "ChatModelFixture.hpp"
#include "FakeTimers.hpp"
#include "Guard/HideListStore.hpp"
#include "Help/OnboardingView.hpp"
#include "Guard/SendLedger.hpp"
#include "MainWindowFixture.hpp"
#include "Records/InMemoryKeychain.hpp"
#include "Records/SecretBox.hpp"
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

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsModelTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::shared_ptr<InMemoryKeychain> memory = std::make_shared<InMemoryKeychain>();
  Crypto::SecureBytes key = SecretBox::generateKey();
  std::unique_ptr<AppModel> model = makeModel();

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
  rows.setModel(model.get());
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
  const Case cases[] = {
      {false, VPNStatus::connected, false, true, false},  {false, VPNStatus::notConnected, false, false, false},
      {false, VPNStatus::unknown, false, false, false},   {true, VPNStatus::connected, true, true, false},
      {true, VPNStatus::notConnected, true, false, true}, {true, VPNStatus::unknown, true, false, true},
  };
  KillSwitchLine line;
  line.setModel(model.get());
  QSignalSpy changes(&line, &KillSwitchLine::changed);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.vpn)) + (c.on ? ", switch on" : ", switch off"));
    changes.clear();
    model->setVpnStatus(c.vpn);
    model->preferences().setVpnKillSwitch(c.on);
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(line.shown(), c.shown);
    EXPECT_EQ(line.allowed(), c.allowed);
    EXPECT_EQ(line.text().startsWith(c.allowed ? "A VPN is connected" : "No VPN is reported"), true);
    EXPECT_EQ(NetworkGate::shared().blocksOutbound(), c.blocks);
    model->preferences().setVpnKillSwitch(false);
  }
  NetworkGate::shared().configure(false, VPNStatus::unknown);
}

// The order, the shown places and the drops of the appearance settings' place list, which moves its rows
// rather than resetting them.
TEST_F(SettingsModelTest, PlaceRowsFollowTheOrderAndTakeOnlyAPlacesDrop) {
  PlaceRows rows;
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  rows.setModel(model.get());
  const auto order = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < rows.rowCount(); ++i) out.push_back(rows.index(i).data(PlaceRows::TabRole).toString().toStdString());
    return out;
  };
  const std::vector<std::string> defaults{"search", "orvikAI", "friends", "browser", "rss", "mail", "notes", "library"};
  ASSERT_EQ(order(), defaults);
  EXPECT_EQ(rows.index(4).data(PlaceRows::KeysRole).toString(), "Shift+Ctrl+R");
  EXPECT_EQ(rows.index(4).data(PlaceRows::TitleRole).toString(), "RSS Reader");

  QSignalSpy moved(&rows, &QAbstractItemModel::rowsMoved);
  QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
  const QString payloadOfSearch = rows.index(0).data(PlaceRows::PayloadRole).toString();
  EXPECT_TRUE(rows.drop(payloadOfSearch, "library"));  // the top row onto the bottom one
  EXPECT_EQ(order(), (std::vector<std::string>{"orvikAI", "friends", "browser", "rss", "mail", "notes", "library", "search"}));
  EXPECT_TRUE(rows.drop(rows.index(7).data(PlaceRows::PayloadRole).toString(), "orvikAI"));  // and back to the top
  EXPECT_EQ(order(), defaults);
  EXPECT_TRUE(rows.drop(payloadOfSearch, "search"));  // onto itself: accepted, nothing moves
  EXPECT_EQ(order(), defaults);
  EXPECT_EQ(moved.count(), 2);

  for (const char* foreign : {R"({"kind":"context","id":"To-do"})", "search", ""})
    EXPECT_FALSE(rows.drop(foreign, "mail")) << foreign;
  EXPECT_EQ(model->preferences().tabOrder(), defaultSidebarOrder());

  rows.moveBy("mail", -1);
  rows.moveBy("search", -1);  // already first
  EXPECT_EQ(order(), (std::vector<std::string>{"search", "orvikAI", "friends", "browser", "mail", "rss", "notes", "library"}));

  rows.setShown("orvikAI", false);
  rows.setShown("search", false);
  EXPECT_EQ(model->preferences().hiddenTabs(), (std::set<SidebarTab>{SidebarTab::search, SidebarTab::orvikAI}));
  EXPECT_FALSE(rows.index(0).data(PlaceRows::ShownRole).toBool());
  EXPECT_EQ(rows.rowCount(), 8) << "hidden places stay listed";
  rows.resetOrder();
  EXPECT_EQ(order(), defaults);
  EXPECT_EQ(model->preferences().hiddenTabs(), (std::set<SidebarTab>{SidebarTab::search, SidebarTab::orvikAI}));
  rows.setShown("search", true);
  EXPECT_TRUE(rows.index(0).data(PlaceRows::ShownRole).toBool());
  EXPECT_EQ(model->preferences().hiddenTabs(), std::set<SidebarTab>{SidebarTab::orvikAI});
  EXPECT_EQ(reset.count(), 0);
}

TEST_F(SettingsModelTest, TheNewestHideListIsTheOneStoredHoweverFastItChanges) {
  model->setHideStore(std::make_shared<HideListStore>(dir.path(), SecretBox(key)));
  HideList list;
  for (int i = 0; i < 30; ++i) {
    list.terms.push_back("term" + std::to_string(i));
    model->saveHideList(list);
    EXPECT_EQ(model->hideList(), list);
  }
  ASSERT_TRUE(waitFor([&] {
    try {
      return HideListStore(dir.path(), SecretBox(key)).load().terms.size() == 30;
    } catch (const std::exception&) {
      return false;
    }
  }));
  QTest::qWait(100);
  EXPECT_EQ(HideListStore(dir.path(), SecretBox(key)).load().terms, list.terms);
  EXPECT_EQ(model->notices().error(), std::nullopt);
}

TEST_F(SettingsModelTest, AnUnreadableHideListIsKeptAndCloudSendsStayPaused) {
  const auto file = dir / std::string(HideListStore::fileName);
  std::ofstream(file, std::ios::binary) << "not a sealed file";
  model->setHideStore(std::make_shared<HideListStore>(dir.path(), SecretBox(key)));
  model->setHideListFailed(true);
  model->saveHideList(HideList{.terms = {"Acme"}});
  EXPECT_FALSE(model->hideListFailed());
  ASSERT_TRUE(waitFor([&] { return model->notices().error().has_value(); }));
  EXPECT_TRUE(model->notices().error()->starts_with("Couldn’t save your hide list: ")) << *model->notices().error();
  EXPECT_TRUE(model->hideListFailed());
  EXPECT_EQ(fileBytes(file), "not a sealed file");
}

TEST_F(SettingsModelTest, PreviewMasksAsACloudSendWithTagsInPlainStringOrder) {
  HideList list{.terms = {}, .neverHide = {}, .findNames = false};
  std::string sample;
  for (int i = 1; i <= 10; ++i) {
    list.terms.push_back("w" + std::to_string(i));
    sample += "w" + std::to_string(i) + " ";
  }
  model->setHideList(list);
  // The masking is the send pipeline's, which the App makes.
  App app(*model);
  const auto preview = test::previewOf(*model, sample + "mail ann@example.org");
  ASSERT_EQ(preview.swaps.size(), 11u);
  EXPECT_EQ(preview.swaps[0], (ReviewOutcome::Preview::Swap{"[EMAIL_1]", "ann@example.org"}));
  // Plain string order: "[TERM_10]" sorts before "[TERM_1]" and "[TERM_2]".
  EXPECT_EQ(preview.swaps[1].tag, "[TERM_10]");
  EXPECT_EQ(preview.swaps[2].tag, "[TERM_1]");
  EXPECT_EQ(preview.swaps[3].tag, "[TERM_2]");
  EXPECT_TRUE(preview.sent.ends_with("[TERM_10] mail [EMAIL_1]")) << preview.sent;
  const auto nothing = test::previewOf(*model, "nothing here");
  EXPECT_EQ(nothing.sent, "nothing here");
  EXPECT_TRUE(nothing.swaps.empty());
}

TEST_F(SettingsModelTest, SendHistoryIsNewestFirstAndClearingEmptiesTheLedger) {
  QCoro::waitFor(model->refreshSendHistory());  // no ledger: nothing happens
  auto ledger = std::make_shared<SendLedger>(dir.path(), SecretBox(key));
  const Date start = *parseISO8601("2026-12-01T09:00:00Z");
  for (int i = 0; i < 3; ++i)
    ledger->record(LedgerEntry::make(start + std::chrono::minutes(i), {"OpenAI"}, LedgerEntry::Action::sentHidden, {}));
  model->setLedger(ledger);
  QCoro::waitFor(model->refreshSendHistory());
  ASSERT_EQ(model->sendHistory().size(), 3u);
  EXPECT_EQ(model->sendHistory().front().time, start + std::chrono::minutes(2));
  model->clearSendHistory();
  ASSERT_TRUE(waitFor([&] { return model->sendHistory().empty(); }));
  EXPECT_TRUE(ledger->entries().empty());

  // A ledger that cannot be read gives an empty history.
  ledger->record(LedgerEntry::make(start, {"OpenAI"}, LedgerEntry::Action::cancelled, {}));
  QCoro::waitFor(model->refreshSendHistory());
  ASSERT_EQ(model->sendHistory().size(), 1u);
  std::ofstream(ledger->path(), std::ios::binary) << "garbage";
  QCoro::waitFor(model->refreshSendHistory());
  EXPECT_TRUE(model->sendHistory().empty());
}

using namespace ::orvik::test;

TEST_F(MainWindowTest, PreferencesKeyOpensTheOneSettingsWindow) {
  installSettingsWindow(*engine, *model);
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
  settings->requestActivate();
  EXPECT_TRUE(waitFor([&] {
    return settings->activeFocusItem() && settings->activeFocusItem()->objectName().startsWith("tab-");
  }));
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  key(Qt::Key_Comma, Qt::ControlModifier);
  QTest::qWait(50);
  EXPECT_EQ(settingsWindows(), 1);
}

// The setup checklist's "Open Models" shows the models, wherever the settings window was left: on its
// first pane, or on the assistant's keys.
TEST_F(MainWindowTest, OpenModelsInTheChecklistShowsTheModels) {
  installSettingsWindow(*engine, *model);
  OnboardingView checklist;
  checklist.setModel(&app->help());
  const auto settings = [] {
    for (QWindow* w : QGuiApplication::topLevelWindows())
      if (w->objectName() == "settingsWindow" && w->isVisible()) return qobject_cast<QQuickWindow*>(w);
    return static_cast<QQuickWindow*>(nullptr);
  };
  const auto showsModels = [&] {
    QQuickWindow* shown = settings();
    auto* models = shown ? qobject_cast<QQuickItem*>(findIn(shown->contentItem(), "modelsSettings")) : nullptr;
    return models != nullptr && models->isVisible();
  };
  key(Qt::Key_Comma, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return settings() != nullptr; }));
  EXPECT_FALSE(showsModels());

  checklist.act(1);
  EXPECT_TRUE(waitFor(showsModels));
  auto* pane = findIn(settings()->contentItem(), "orvikAISettings");
  ASSERT_NE(pane, nullptr);
  pane->setProperty("part", QStringLiteral("API keys"));
  ASSERT_TRUE(waitFor([&] { return !showsModels(); }));
  checklist.act(1);
  EXPECT_TRUE(waitFor(showsModels));
}

}  // namespace settings_model_tests
