#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace orvik {

// Whether the desktop asks for reduced motion: the settings portal's "org.gnome.desktop.interface"
// "enable-animations" set to false. Unknown (no portal, no such setting, no answer in time) means
// animations are on. `answered` turns true once, when the portal answered or the wait for it ended, so that
// an animation at launch can wait for the answer without blocking. Main thread only.
class SystemMotion final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(bool answered READ answered NOTIFY answeredChanged)
  Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged)

 public:
  // Asks the portal on `bus` at once, and waits for its first answer at most `patienceMs`.
  explicit SystemMotion(QDBusConnection bus, int patienceMs = 400, QObject* parent = nullptr);

  // The QML singleton: asks the portal on the session bus.
  static SystemMotion* create(QQmlEngine* qml, QJSEngine* js);

  bool answered() const noexcept { return answered_; }
  bool reduced() const noexcept { return reduced_; }

  Q_SIGNAL void answeredChanged();
  Q_SIGNAL void reducedChanged();

 private:
  void take(const QVariant& value);
  void answer();

  bool answered_ = false;
  bool reduced_ = false;
};

}  // namespace orvik
