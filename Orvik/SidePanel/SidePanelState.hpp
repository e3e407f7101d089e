#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "SidePanel/SidePanelHost.hpp"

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

  // The state the QML engine's singleton gives: the one the App exposed on that engine (expose).
  static SidePanelState* create(QQmlEngine* engine, QJSEngine*);
  // Makes `state` the SidePanelState singleton of `engine`; before the engine loads anything that reads it.
  static void expose(QQmlEngine& engine, SidePanelState& state);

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
