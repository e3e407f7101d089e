#pragma once

// What tests of the app's dealings with the desktop set up: environment variables for a while, and a
// private D-Bus session of their own.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QtGlobal>

#include <string>

namespace orvik::test {

// Sets an environment variable for the life of the value and puts back what it was.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, QByteArray::fromStdString(value));
  }
  ~ScopedEnv() {
    if (had_) qputenv(name_, old_);
    else qunsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// A private session bus for one test; its address is empty when no dbus-daemon could start.
class PrivateBus {
 public:
  PrivateBus() {
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!daemon_.waitForReadyRead(5000)) return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    daemon_.kill();
    daemon_.waitForFinished();
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  QString address() const { return address_; }

 private:
  QProcess daemon_;
  QString address_;
};

}  // namespace orvik::test
