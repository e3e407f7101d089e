#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

#include "Base/AppContext.hpp"
#include "SettingsHost.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The settings window's state: the preferences and models its panes edit, and what they show of the rest
// of the app (the VPN state, the shortcut refusals), reached through its host, whose changes the App relays
// to the signals here; and the error line of its context's notices. Made once by the App; main thread only.
class SettingsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(orvik::Preferences* preferences READ preferencesForQml CONSTANT)

 public:
  SettingsState(AppContext context, SettingsHost& host, QObject* parent);

  // The state the QML engine's singleton gives: the one the App exposed on that engine (expose).
  static SettingsState* create(QQmlEngine* engine, QJSEngine*);
  static void expose(QQmlEngine& engine, SettingsState& state);

  Preferences& preferences() const { return host_.preferences(); }
  ModelSource& models() const { return host_.models(); }
  const sundrelane::SystemProfile& systemProfile() const { return host_.systemProfile(); }

  sundrelane::VPNStatus vpnStatus() const { return host_.vpnStatus(); }
  Q_SIGNAL void vpnStatusChanged();

  std::optional<std::string> globalShortcutRefusal() const { return host_.globalShortcutRefusal(); }
  std::optional<std::string> voiceShortcutRefusal() const { return host_.voiceShortcutRefusal(); }
  Q_SIGNAL void shortcutRefusalsChanged();

  // The error line; none without one (or without notices).
  std::optional<std::string> errorMessage() const;
  void reportError(const std::string& sentence) { context_.report(sentence); }
  void dismissError() { context_.clearNotice(NoticeContext::Line::error); }
  Q_SIGNAL void errorMessageChanged();

  // The Library, and its changes: its sections, the page matcher, its provider and model, the section whose
  // folder waits for the confirmation of its move to the Trash.
  SettingsLibrary& library() const { return host_.library(); }
  Q_SIGNAL void librarySectionsChanged();
  Q_SIGNAL void pageMatchingChanged();
  Q_SIGNAL void libraryModelChanged();
  Q_SIGNAL void wikiDeletionChanged();

  // The feed reader and the notes, as the RSS Reader and notes panes reach them, and their changes.
  SettingsHost& host() const { return host_; }
  Q_SIGNAL void feedsChanged();
  Q_SIGNAL void notesChanged();
  // The practice mailbox or the model that plays its people changed.
  Q_SIGNAL void mailChanged();
  // The practice friends changed: a friend, a chat or the user's handle.
  Q_SIGNAL void friendsChanged();
  // The chosen voice, the speaking rate or the user's names for voices changed.
  Q_SIGNAL void voiceChanged();
  // The installed voices (SettingsHost::voices) arrived or changed.
  Q_SIGNAL void voiceListChanged();
  // The browser's settings changed.
  Q_SIGNAL void browserChanged();
  // Where delayed work of the panes gets its timers; none: the work is done at once.
  Timers* timers() const { return context_.timers.get(); }

  void moveTab(const std::string& moving, sundrelane::SidebarTab target) { host_.moveTab(moving, target); }
  void openAddSection() { host_.openAddSection(); }
  // The Appearance pane's "Show the welcome tour again"; the settings window stays open.
  Q_INVOKABLE void startTour() { host_.startTour(); }

 private:
  Preferences* preferencesForQml() const { return &host_.preferences(); }

  AppContext context_;
  SettingsHost& host_;
};

}  // namespace orvik
