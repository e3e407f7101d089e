/*
 * Brings a value, a failed read and a timeout together in answer(), which lets only the first of
 * them announce `answered`.
 */
#include "Theme/SystemMotion.hpp"

#include <QTimer>

#include "Theme/PortalSetting.hpp"

namespace orvik {

SystemMotion::SystemMotion(QDBusConnection bus, int patienceMs, QObject* parent) : QObject(parent) {
  auto* setting = new PortalSetting(std::move(bus), QStringLiteral("org.gnome.desktop.interface"),
                                    QStringLiteral("enable-animations"), this);
  connect(setting, &PortalSetting::changed, this, &SystemMotion::take);
  connect(setting, &PortalSetting::unanswered, this, &SystemMotion::answer);
  // The timer is not stopped by an earlier answer; its call then returns at once. A value that
  // comes after it still updates `reduced`.
  QTimer::singleShot(patienceMs, this, &SystemMotion::answer);
}

SystemMotion* SystemMotion::create(QQmlEngine*, QJSEngine*) { return new SystemMotion(QDBusConnection::sessionBus()); }

void SystemMotion::take(const QVariant& value) {
  // Only a Boolean false asks for less motion; anything else leaves animations on.
  const bool reduced = value.metaType() == QMetaType::fromType<bool>() && !value.toBool();
  if (reduced != reduced_) {
    reduced_ = reduced;
    emit reducedChanged();
  }
  // Comes last, so that whoever waits for `answered` finds `reduced` already set.
  answer();
}

void SystemMotion::answer() {
  if (answered_) return;
  answered_ = true;
  emit answeredChanged();
}

}  // namespace orvik
