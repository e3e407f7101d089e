#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "Help/HelpHost.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// What the help sheets, the setup checklist and the launch intro read and ask of the rest of the app,
// through the host the App gives; the App relays the changes the host cannot signal itself. The settings
// and the model server signal their own changes. Main thread only.
class HelpState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  HelpState(HelpHost& host, QObject* parent);

  ORVIK_STATE_SINGLETON(HelpState, "orvikHelpState")

  HelpHost& host() const noexcept { return host_; }

  // The help sheet's "Take the tour".
  Q_INVOKABLE void startTour() { host_.startTour(); }

  // The Library's sections or their stores changed.
  Q_SIGNAL void sectionsChanged();

 private:
  HelpHost& host_;
};

}  // namespace orvik
