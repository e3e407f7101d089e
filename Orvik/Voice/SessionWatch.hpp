#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace orvik {

// Tells when this computer goes to sleep or wakes, when this user's session is locked or unlocked, when the
// user switches to another session and back, and when the screen saver starts or ends: logind's
// PrepareForSleep on its manager, Lock, Unlock and the Active property of this process's session (system
// bus), and the screen saver's ActiveChanged (session bus) where the desktop has one. Every change says
// afresh whether listening should pause; the latest one counts, whichever kind it is. Main thread only.
class SessionWatch final : public QObject {
  Q_OBJECT

 public:
  // Starts watching; this process's session is looked up without waiting. A bus that is not connected, or a
  // service that is missing, simply tells nothing.
  SessionWatch(QDBusConnection system, QDBusConnection session, QObject* parent = nullptr);

  // True: the computer sleeps, the session is locked or not in front, or the screen saver runs.
  Q_SIGNAL void pausedChanged(bool paused);
  // This process's session was found, and its lock and switches are followed from now on.
  Q_SIGNAL void sessionFollowed();

 private:
  Q_SLOT void prepareForSleep(bool sleeping);
  Q_SLOT void locked();
  Q_SLOT void unlocked();
  Q_SLOT void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                       const QStringList& invalidated);
  Q_SLOT void screenSaverChanged(bool active);
  void watchSession(const QString& path);

  QDBusConnection system_;
};

}  // namespace orvik
