#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "Sidebar/SidebarHost.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// What the sidebars read and ask of the rest of the app, through the host the App gives; the App relays
// the host's changes as this state's signals, one per group that changes apart. The sidebars' own state
// (folds, focus) stays in each sidebar's rows. Main thread only.
class SidebarState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  SidebarState(SidebarHost& host, QObject* parent);

  ORVIK_STATE_SINGLETON(SidebarState, "orvikSidebarState")

  SidebarHost& host() const noexcept { return host_; }

  // The open place changed (the order and the hidden places are the preferences' own changes).
  Q_SIGNAL void placeChanged();
  // The chat list changed: the chats, the open chat, or which chats are sealed, locked, hidden or revealed.
  Q_SIGNAL void chatsChanged();
  // The Library's sections or their stores; the page lists with the files that cannot be pages; the
  // selected page.
  Q_SIGNAL void sectionsChanged();
  Q_SIGNAL void pagesChanged();
  Q_SIGNAL void selectedPageChanged();
  // Someone asked to reveal the Library in the sidebar.
  Q_SIGNAL void libraryRevealAsked();
  Q_SIGNAL void kbJobChanged();
  Q_SIGNAL void vpnStatusChanged();

 private:
  SidebarHost& host_;
};

}  // namespace orvik
