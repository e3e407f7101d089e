#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "Help/HelpHost.hpp"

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

  // The state the QML engine's singleton gives: the one the App exposed on that engine (expose).
  static HelpState* create(QQmlEngine* engine, QJSEngine*);
  // Makes `state` the HelpState singleton of `engine`; before the engine loads anything that reads it.
  static void expose(QQmlEngine& engine, HelpState& state);

  HelpHost& host() const noexcept { return host_; }

  // The Library's sections or their stores changed.
  Q_SIGNAL void sectionsChanged();

 private:
  HelpHost& host_;
};

}  // namespace orvik
