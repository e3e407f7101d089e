/*
 * Turns D-Bus signals from logind and the screen saver into one pausedChanged signal. The
 * constructor subscribes to sleep and screen saver signals at once and asks logind, without
 * blocking, which session this process belongs to; a valid reply leads to watchSession, which
 * subscribes to that session's own signals. The slots keep no state, so a signal that repeats the
 * last value is passed on too.
 */
#include "Voice/SessionWatch.hpp"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace orvik {

namespace {

const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");

}  // namespace

SessionWatch::SessionWatch(QDBusConnection system, QDBusConnection session, QObject* parent)
    : QObject(parent), system_(std::move(system)) {
  if (system_.isConnected()) {
    // Qt looks up a SLOT() by its text at run time, so a renamed slot or changed parameter type
    // still compiles but no longer connects.
    system_.connect(kLogin, kManagerPath, kManager, QStringLiteral("PrepareForSleep"), this,
                    SLOT(prepareForSleep(bool)));
    QDBusMessage ask = QDBusMessage::createMethodCall(kLogin, kManagerPath, kManager, QStringLiteral("GetSessionByPID"));
    ask << static_cast<uint>(QCoreApplication::applicationPid());
    // Owned by this object, so a call still pending at destruction can't reach the lambda;
    // otherwise deleteLater frees the watcher after its reply.
    auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
      call->deleteLater();
      const QDBusPendingReply<QDBusObjectPath> reply = *call;
      // A process outside any session (started by a service) has no lock to follow.
      if (reply.isValid()) watchSession(reply.value().path());
    });
  }
  if (session.isConnected()) {
    // A screen saver that signals on both paths makes pausedChanged come twice with the same
    // value.
    for (const QString& path : {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")})
      session.connect(kScreenSaver, path, kScreenSaver, QStringLiteral("ActiveChanged"), this,
                      SLOT(screenSaverChanged(bool)));
  }
}

void SessionWatch::watchSession(const QString& path) {
  system_.connect(kLogin, path, kSession, QStringLiteral("Lock"), this, SLOT(locked()));
  system_.connect(kLogin, path, kSession, QStringLiteral("Unlock"), this, SLOT(unlocked()));
  system_.connect(kLogin, path, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
  emit sessionFollowed();
}

void SessionWatch::prepareForSleep(bool sleeping) { emit pausedChanged(sleeping); }

void SessionWatch::locked() { emit pausedChanged(true); }

void SessionWatch::unlocked() { emit pausedChanged(false); }

void SessionWatch::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
  const auto active = changed.find(QStringLiteral("Active"));
  // The signal's first argument names the interface whose properties changed, and the map may hold
  // others than Active. Switching to another session sends Active = false, which becomes
  // pausedChanged(true).
  if (interface == kSession && active != changed.end()) emit pausedChanged(!active->toBool());
}

void SessionWatch::screenSaverChanged(bool active) { emit pausedChanged(active); }

}  // namespace orvik
