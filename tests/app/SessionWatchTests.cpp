/*
 * Plays the desktop's login manager and screen saver on a private D-Bus daemon and checks what
 * SessionWatch makes of their signals. The fixture owns the bus, the fake manager and the list of
 * pause values told so far. Names are published before the watch is built, and signals wait until
 * it reports that it follows the session. From then on a table of steps sends one signal at a
 * time, and the values arriving through pausedChanged are compared with the step's expectation.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

#include <functional>
#include <optional>
#include <vector>

#include "Voice/SessionWatch.hpp"
#include "support/DesktopEnv.hpp"

namespace session_watch_tests {

using namespace orvik;

const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");

// logind's manager as far as the watch asks it: which session this process belongs to.
class FakeLogin final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public:
  int asked = 0;

 public Q_SLOTS:
  // The slot's name and uint argument form the D-Bus method that callers see. The process id is
  // ignored, so any caller is told it belongs to kSessionPath.
  QDBusObjectPath GetSessionByPID(uint) {
    ++asked;
    return QDBusObjectPath(kSessionPath);
  }
};

// logind and a screen saver on one private bus, which stands for both the system and the session bus.
class SessionWatchTest : public ::testing::Test {
 protected:
  test::PrivateBus bus;
  FakeLogin login;
  std::vector<bool> told;

  // Qt keeps named connections for the whole process, and connectToBus with a known name hands
  // back the old one. Dropping both here, before the bus member is destroyed, keeps a later test
  // from getting a connection to a bus that has gone.
  void TearDown() override {
    QDBusConnection::disconnectFromBus(QStringLiteral("watch"));
    QDBusConnection::disconnectFromBus(QStringLiteral("services"));
  }
  // Repeated calls return the same connection, so the signals of all steps have one sender and
  // keep their order.
  QDBusConnection services() const { return QDBusConnection::connectToBus(bus.address(), QStringLiteral("services")); }
  QDBusConnection watch() const { return QDBusConnection::connectToBus(bus.address(), QStringLiteral("watch")); }

  // The object is registered before the names, so a caller that sees the login1 name can already
  // reach it.
  void publish() {
    ASSERT_TRUE(services().registerObject(QStringLiteral("/org/freedesktop/login1"), &login, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(services().registerService(QStringLiteral("org.freedesktop.login1")));
    ASSERT_TRUE(services().registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
  }
  void send(const QString& path, const char* interface, const char* name, const QList<QVariant>& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(path, QString::fromLatin1(interface), QString::fromLatin1(name));
    signal.setArguments(arguments);
    services().send(signal);
  }
};

TEST_F(SessionWatchTest, SleepLockUserSwitchAndTheScreenSaverPauseAndResume) {
  if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  publish();
  SessionWatch watcher(watch(), watch());
  QObject::connect(&watcher, &SessionWatch::pausedChanged, [this](bool paused) { told.push_back(paused); });
  bool following = false;
  QObject::connect(&watcher, &SessionWatch::sessionFollowed, [&following] { following = true; });
  // The manager's answer is delivered by the event loop this wait runs. Lock and PropertiesChanged
  // come from the session's own path, so the steps start only once the watch has it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return following; }, 3000));
  EXPECT_EQ(login.asked, 1);

  const QString manager = QStringLiteral("/org/freedesktop/login1");
  const QVariantMap inactive{{QStringLiteral("Active"), false}};
  const QVariantMap active{{QStringLiteral("Active"), true}};
  struct Step {
    const char* name;
    std::function<void()> send;
    std::optional<bool> paused;  // none: nothing is told (before the waking that follows it)
  };
  // Order matters: each pausing step is followed by its resuming one, so the two silent steps
  // begin unpaused. The screen saver starts on one object path and ends on the other, so both must
  // be heard.
  const Step steps[] = {
      {"going to sleep", [&] { send(manager, "org.freedesktop.login1.Manager", "PrepareForSleep", {true}); }, true},
      {"waking", [&] { send(manager, "org.freedesktop.login1.Manager", "PrepareForSleep", {false}); }, false},
      {"locked", [&] { send(kSessionPath, "org.freedesktop.login1.Session", "Lock", {}); }, true},
      {"unlocked", [&] { send(kSessionPath, "org.freedesktop.login1.Session", "Unlock", {}); }, false},
      {"switched to another user",
       [&] {
         send(kSessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
              {QStringLiteral("org.freedesktop.login1.Session"), inactive, QStringList{}});
       },
       true},
      {"switched back",
       [&] {
         send(kSessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
              {QStringLiteral("org.freedesktop.login1.Session"), active, QStringList{}});
       },
       false},
      {"another property of the session",
       [&] {
         // The changed values hold no Active entry, so this must not be read as the session
         // turning inactive.
         send(kSessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
              {QStringLiteral("org.freedesktop.login1.Session"), QVariantMap{{QStringLiteral("IdleHint"), true}},
               QStringList{}});
       },
       std::nullopt},
      {"another session locked",
       [&] { send(QStringLiteral("/org/freedesktop/login1/session/_33"), "org.freedesktop.login1.Session", "Lock", {}); },
       std::nullopt},
      {"the screen saver starts",
       [&] { send(QStringLiteral("/org/freedesktop/ScreenSaver"), "org.freedesktop.ScreenSaver", "ActiveChanged", {true}); },
       true},
      {"the screen saver ends",
       [&] { send(QStringLiteral("/ScreenSaver"), "org.freedesktop.ScreenSaver", "ActiveChanged", {false}); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    told.clear();
    step.send();
    // Signals from one sender arrive in order: a waking sent after the step shows what the step told.
    if (!step.paused) send(manager, "org.freedesktop.login1.Manager", "PrepareForSleep", {false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }, 3000));
    // The whole list is compared, not just its last value. For a silent step the extra waking
    // alone gives {false}; had the Lock of session _33 been taken as ours, the list would begin
    // with true.
    EXPECT_EQ(told, std::vector<bool>{step.paused.value_or(false)});
  }
}

}  // namespace session_watch_tests

#include "SessionWatchTests.moc"
