/*
 * Checks how the theme, colour scheme and motion classes react to desktop settings, using a
 * settings portal faked on a private D-Bus daemon. The fixture starts the daemon and registers the
 * fake on a connection named "portal", while the classes under test use a second one named
 * "client". Values reach them as replies to Read or as a SettingChanged signal. Both need a
 * running event loop, so these checks wait with qWaitFor, whereas the effect of a preference
 * change is checked at once.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFont>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "Base/Preferences.hpp"
#include "Theme/SystemColorScheme.hpp"
#include "Theme/SystemMotion.hpp"
#include "Theme/Theme.hpp"
#include "support/TempDir.hpp"

namespace theme_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

// The desktop's settings portal, serving only the colour scheme.
class FakePortal final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  // In the tests 1 makes the theme dark, while 2 and 0 both make it light.
  uint scheme = 0;
  // The desktop's "enable-animations"; none: the portal has no such setting.
  std::optional<bool> animations;

  // Changes the scheme and announces it on `bus` as the portal does.
  void announce(uint value, const QDBusConnection& bus) {
    // Stored before the signal goes out, so a Read made in response to it returns the new value.
    scheme = value;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    // The signal wraps the value in one variant, where Read nests two.
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
    bus.send(signal);
  }

 public Q_SLOTS:
  // The portal wraps the value in a second variant.
  QDBusVariant Read(const QString& group, const QString& key) {
    if (group == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations")) {
      if (!animations) {
        // The error reply replaces the normal one, so the empty value returned below is not sent.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
        return {};
      }
      return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(*animations))));
    }
    // Any other setting reads as 0 instead of failing.
    if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
      return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(0u))));
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme))));
  }
};

// A private session bus with the fake portal on it.
class DesktopThemeTest : public ::testing::Test {
 protected:
  QProcess daemon;
  QString address;
  FakePortal portal;
  test::TempDir dir;

  // A failed ASSERT here skips the test body, but TearDown still runs.
  void SetUp() override {
    // With --nofork the daemon stays this process's child, so kill() in TearDown reaches it.
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    // The address has to be read from the daemon's output before anything can connect.
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("portal"));
    ASSERT_TRUE(service.isConnected());
    // The object is exported before the name is claimed, so whoever sees the name can already call
    // it.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
  }

  void TearDown() override {
    // Qt keeps connections by name for the whole process. Left open, these would be handed to the
    // next test, still tied to a daemon that has been killed.
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    daemon.kill();
    daemon.waitForFinished(2000);
  }

  // Returns the connection opened in SetUp, since the name is already in use, so signals come from
  // the owner of the portal's name.
  QDBusConnection service() const { return QDBusConnection::connectToBus(address, QStringLiteral("portal")); }
  QDBusConnection client() const { return QDBusConnection::connectToBus(address, QStringLiteral("client")); }

  std::unique_ptr<Preferences> makePreferences() {
    return std::make_unique<Preferences>(std::make_shared<SettingsStore>(dir / "settings.json"), Preferences::Hooks{});
  }
};

TEST_F(DesktopThemeTest, SystemAppearanceFollowsTheDesktopWhileTheAppRuns) {
  portal.scheme = 1;
  auto preferences = makePreferences();
  preferences->setThemeFamily(ThemeFamily::cyberpunk);
  SystemColorScheme scheme(client());
  Theme theme(preferences.get(), scheme);
  ASSERT_TRUE(QTest::qWaitFor([&] { return theme.isDark(); }, 3000));
  EXPECT_EQ(theme.background(), QColor(0x0A, 0x0A, 0x18));

  QSignalSpy changed(&theme, &Theme::changed);
  portal.announce(2, service());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !theme.isDark(); }, 3000));
  EXPECT_EQ(theme.background(), QColor(0xF4, 0xF1, 0xFF));
  // Only a lower bound, so one switch may emit the signal more than once.
  EXPECT_GE(changed.count(), 1);

  // A chosen appearance holds whatever the desktop asks.
  preferences->setAppearance(AppearanceChoice::lightEditorial);
  portal.announce(1, service());
  // The theme should not move here, so the wait is on the scheme, which shows that the
  // announcement has arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return scheme.dark(); }, 3000));
  EXPECT_FALSE(theme.isDark());
  preferences->setAppearance(AppearanceChoice::system);
  // The scheme is still 1 from the last announcement, so returning to the system choice gives dark
  // without waiting.
  EXPECT_TRUE(theme.isDark());
  // "No preference" is light.
  portal.announce(0, service());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !theme.isDark(); }, 3000));
}

TEST_F(DesktopThemeTest, ReducedMotionIsTheDesktopTurningAnimationsOff) {
  // A missing setting must count as animations on, so only an explicit false gives reduced motion.
  const struct {
    std::optional<bool> animations;
    bool reduced;
  } cases[] = {{false, true}, {true, false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.animations ? (*c.animations ? "on" : "off") : "unknown");
    portal.animations = c.animations;
    // Patient enough that the answer, not the wait, decides.
    SystemMotion motion(client(), 10000);
    // This gives up after 3000 ms, well before the 10000 given to `motion`, so an answer has to
    // come from the portal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return motion.answered(); }, 3000));
    EXPECT_EQ(motion.reduced(), c.reduced);
  }
}

TEST(SystemMotion, WithoutAPortalOrAnAnswerAnimationsAreOn) {
  // No connection was opened under this name, so the object is a disconnected one.
  SystemMotion alone(QDBusConnection(QStringLiteral("not connected")), 10000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return alone.answered(); }, 3000));
  EXPECT_FALSE(alone.reduced());
}

TEST_F(DesktopThemeTest, WithoutAPortalTheDesktopCountsAsLight) {
  SystemColorScheme scheme(QDBusConnection(QStringLiteral("not connected")));
  // Light is expected from the start, so there is no change to wait for; the pause gives a wrong
  // late one time to show.
  QTest::qWait(50);
  EXPECT_FALSE(scheme.dark());
}

TEST(Theme, SetsTheFamilysFontsAndTheReadingSize) {
  test::TempDir dir;
  Preferences preferences(std::make_shared<SettingsStore>(dir / "settings.json"), Preferences::Hooks{});
  SystemColorScheme scheme(QDBusConnection(QStringLiteral("not connected")));
  Theme theme(&preferences, scheme);
  preferences.setAppearance(AppearanceChoice::lightEditorial);
  EXPECT_EQ(theme.readingFont(), "Noto Serif");
  EXPECT_EQ(theme.uiFont(), "Inter");
  EXPECT_EQ(theme.titleWeight(), QFont::DemiBold);
  preferences.setThemeFamily(ThemeFamily::terminal);
  EXPECT_EQ(theme.readingFont(), "JetBrains Mono");
  EXPECT_EQ(theme.titleFont(), "JetBrains Mono");
  EXPECT_EQ(theme.uiFont(), "JetBrains Mono");
  EXPECT_EQ(theme.titleWeight(), QFont::Normal);
  // Nothing has set a size yet, so 16 is what a fresh settings file gives.
  EXPECT_EQ(theme.readingSize(), 16);
  preferences.setReadingSize(19);
  EXPECT_EQ(theme.readingSize(), 19);

  // Without preferences the look is the standard family's dark version.
  Theme fallback(nullptr, scheme);
  // The unconnected scheme counts as light, so dark here comes from the missing preferences and
  // not from the desktop.
  EXPECT_TRUE(fallback.isDark());
  EXPECT_EQ(fallback.family(), "standard");
  EXPECT_EQ(fallback.background(), QColor(0x1F, 0x1D, 0x1B));
}

}  // namespace

}  // namespace theme_tests

#include "ThemeTests.moc"
