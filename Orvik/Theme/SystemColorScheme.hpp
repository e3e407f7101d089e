#pragma once

#include <QDBusConnection>
#include <QObject>

namespace orvik {

// The desktop's light or dark preference, read from the settings portal ("org.freedesktop.appearance"
// "color-scheme": 1 dark, 2 light, 0 no preference) and followed through its SettingChanged signal. Without
// a portal, or with no preference, the desktop counts as light. Reading never blocks: `dark` starts false
// and changes when the portal answers. Main thread only.
class SystemColorScheme final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

 public:
  // Asks the portal on `bus` at once.
  explicit SystemColorScheme(QDBusConnection bus, QObject* parent = nullptr);

  bool dark() const noexcept { return dark_; }

  Q_SIGNAL void darkChanged();

 private:
  void take(const QVariant& value);

  bool dark_ = false;
};

}  // namespace orvik
