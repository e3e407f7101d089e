#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

class QDBusMessage;

namespace orvik {

// One setting of the desktop's settings portal (org.freedesktop.portal.Settings), read once at once and
// followed through its SettingChanged signal. Reading never blocks: `changed` brings the value when the
// portal answers and whenever it changes; `unanswered` says that no answer will come (no session bus, no
// portal, or no such setting). Main thread only.
class PortalSetting final : public QObject {
  Q_OBJECT

 public:
  PortalSetting(QDBusConnection bus, QString group, QString key, QObject* parent = nullptr);

  // The value, unwrapped from the portal's variants.
  Q_SIGNAL void changed(const QVariant& value);
  Q_SIGNAL void unanswered();

 private:
  Q_SLOT void settingChanged(const QDBusMessage& message);

  QDBusConnection bus_;
  QString group_;
  QString key_;
};

}  // namespace orvik
