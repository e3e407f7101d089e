#include <gtest/gtest.h>

#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <memory>

#include "../FakeRecogniser.hpp"
#include "../FakeSynthesiser.hpp"
#include "../FakeTimers.hpp"
#include "App/App.hpp"
#include "App/Startup.hpp"
#include "Voice/RecognisingDictation.hpp"

namespace {

using namespace orvik;

// The running app on a real X server, its main window in front.
class VoiceCardTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("orvik-voice-card-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Services services;
    services.timers = std::make_unique<test::FakeTimers>(clock);
    services.localServerURL = "http://127.0.0.1:9";
    services.vpnStatus = [] { return sundrelane::VPNStatus::unknown; };
    services.synthesiser = std::make_unique<test::FakeSynthesiser>();
    services.dictation = std::make_shared<RecognisingDictation>(recogniser, std::make_shared<test::FakeTimers>(clock));
    auto settings = std::make_shared<sundrelane::SettingsStore>(folder / "settings.json");
    settings->write("onboardingDone", true);
    settings->write("showIntro", false);
    settings->write("tourSeenVersion", 1);
    model = std::make_unique<AppModel>(std::move(settings), std::move(services));
    app = std::make_unique<App>(*model);
    app->expose(engine);
    main = loadMainWindow(engine);
    ASSERT_NE(main, nullptr);
    main->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
  std::shared_ptr<test::FakeTimers::Clock> clock = std::make_shared<test::FakeTimers::Clock>();
  std::shared_ptr<test::FakeRecogniser> recogniser = std::make_shared<test::FakeRecogniser>();
  std::unique_ptr<AppModel> model;
  std::unique_ptr<App> app;
  QQmlApplicationEngine engine;
  QQuickWindow* main = nullptr;
};

TEST_F(VoiceCardTest, AHeadlessConversationShowsTheCardWithoutTakingTheFocusAndItsButtonEndsIt) {
  VoiceState& voice = app->voice();
  // Shown in the main window: no card.
  voice.startVoiceChat(false, false);
  EXPECT_EQ(app->voiceCard()->window(), nullptr);
  voice.stopVoiceChat();
  clock->advance(std::chrono::seconds(2));

  voice.startVoiceChat(true, false);
  QQuickWindow* card = app->voiceCard()->window();
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(card));
  EXPECT_EQ(QGuiApplication::focusWindow(), main);
  // At the top right of the screen's free area.
  const QRect free = card->screen()->availableGeometry();
  EXPECT_EQ(card->x(), free.right() + 1 - 360);
  auto* title = card->findChild<QQuickItem*>("voiceCardTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->property("text").toString(), QStringLiteral("Orvik \u00B7 Listening\u2026"));

  // A real click on its stop button, as the X server delivers it.
  auto* stop = card->findChild<QQuickItem*>("voiceCardStop");
  ASSERT_NE(stop, nullptr);
  const QPoint at = stop->mapToGlobal(stop->boundingRect().center()).toPoint();
  ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !voice.voiceChatActive(); }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !card->isVisible(); }, 3000));
  EXPECT_EQ(QGuiApplication::focusWindow(), main);

  // The next headless conversation shows the same card where it was.
  clock->advance(std::chrono::seconds(2));
  card->setPosition(100, 120);
  voice.startVoiceChat(true, false);
  EXPECT_EQ(app->voiceCard()->window(), card);
  EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(card->position(), QPoint(100, 120));
  voice.stopVoiceChat();
}

}  // namespace
