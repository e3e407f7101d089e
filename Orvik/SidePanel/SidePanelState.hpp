#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "SidePanel/SidePanelHost.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// What the side panels read and ask of the rest of the app, through the host the App gives; the App relays
// the host's changes as this state's signals (the settings' own changes come from the preferences). Main
// thread only.
class SidePanelState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  SidePanelState(SidePanelHost& host, QObject* parent);

  ORVIK_STATE_SINGLETON(SidePanelState, "orvikSidePanelState")

  SidePanelHost& host() const noexcept { return host_; }

  // Something the panel shows changed: the tab, the chat's models, the sections, the related lists, the
  // page open, the feed's article, the Library job or the reply's state.
  Q_SIGNAL void changed();
  // The open chat or the chats changed (the open chat's messages among them).
  Q_SIGNAL void chatsChanged();

 private:
  SidePanelHost& host_;
};

}  // namespace orvik
