/*
 * Turns one portal setting into Qt signals. The constructor subscribes to changes and then sends
 * an asynchronous read; the reply and later change messages both pass through unwrapped(), so
 * receivers get the plain value.
 */
#include "Theme/PortalSetting.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

namespace orvik {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's Read wraps the value in one or two variants, depending on its version.
QVariant unwrapped(QVariant value) {
  // A value wrapped twice takes two turns, a bare one none.
  while (value.metaType() == QMetaType::fromType<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  return value;
}

}  // namespace

PortalSetting::PortalSetting(QDBusConnection bus, QString group, QString key, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), group_(std::move(group)), key_(std::move(key)) {
  if (!bus_.isConnected()) {
    // Said once the caller has had the chance to connect.
    QTimer::singleShot(0, this, &PortalSetting::unanswered);
    return;
  }
  // Subscribed before the read is sent, so that a change made while the read is under way is not
  // missed.
  bus_.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
               SLOT(settingChanged(QDBusMessage)));
  QDBusMessage read =
      QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
  read << group_ << key_;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // A reply of another type than a variant counts as an error too.
    if (reply.isError()) emit unanswered();
    else emit changed(unwrapped(reply.argumentAt(0)));
    // Deleted later because the watcher is still emitting the signal handled here.
    call->deleteLater();
  });
}

void PortalSetting::settingChanged(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  // The signal is sent for other settings as well, so the group and key must both match before the
  // value is passed on.
  if (arguments.size() == 3 && arguments[0].toString() == group_ && arguments[1].toString() == key_)
    emit changed(unwrapped(arguments[2]));
}

}  // namespace orvik
