/*
 * Reduces the portal's number to one Boolean and signals only when that flips.
 */
#include "Theme/SystemColorScheme.hpp"

#include "Theme/PortalSetting.hpp"

namespace orvik {

SystemColorScheme::SystemColorScheme(QDBusConnection bus, QObject* parent) : QObject(parent) {
  auto* setting = new PortalSetting(std::move(bus), QStringLiteral("org.freedesktop.appearance"),
                                    QStringLiteral("color-scheme"), this);
  connect(setting, &PortalSetting::changed, this, &SystemColorScheme::take);
}

void SystemColorScheme::take(const QVariant& value) {
  bool ok = false;
  const uint code = value.toUInt(&ok);
  // A value that is no number counts as light, and a change from 2 to 0 emits nothing.
  const bool dark = ok && code == 1;
  if (dark == dark_) return;
  dark_ = dark;
  emit darkChanged();
}

}  // namespace orvik
