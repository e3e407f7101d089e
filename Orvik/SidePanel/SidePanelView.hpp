#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "Base/StateLink.hpp"
#include "Platform/Uuid.hpp"
#include "SidePanel/SidePanelState.hpp"

namespace orvik {

// What the side panel beside a chat shows and the rules behind it: the tabs in the user's order with their
// menu, the Library-use control, the chat's documents, related pages and chats, the last answer's sources
// and the save card. It keeps no state of its own beyond asking for related content at the right moments:
// when it appears, when another chat opens and when the open chat's number of messages changes. Reads and
// changes the rest of the app through the SidePanelState `model`. Main thread only.
class SidePanelView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // Whether the panel is on screen: only a shown panel asks for related content, and each time it comes
  // on screen it asks again.
  Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
  // Each tab in strip order: {id (raw value), title, selected, isDefault, menuText}.
  Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
  Q_PROPERTY(QString currentTab READ currentTab NOTIFY changed)
  // The open chat's Library use: the mode's raw value, the index of its segment, its sentence, whether it
  // can be changed, and the cloud warning ("" when none).
  Q_PROPERTY(QString wikiMode READ wikiMode NOTIFY changed)
  Q_PROPERTY(int wikiModeIndex READ wikiModeIndex NOTIFY changed)
  Q_PROPERTY(QStringList wikiModeTitles READ wikiModeTitles CONSTANT)
  Q_PROPERTY(QString wikiModeExplanation READ wikiModeExplanation NOTIFY changed)
  Q_PROPERTY(bool wikiModeEnabled READ wikiModeEnabled NOTIFY changed)
  Q_PROPERTY(QString cloudNote READ cloudNote NOTIFY changed)
  // The open chat's attachment names, in its order.
  Q_PROPERTY(QStringList attachments READ attachments NOTIFY changed)
  // {label, source} per related page; {id, title, help} per related chat.
  Q_PROPERTY(QVariantList relatedPages READ relatedPages NOTIFY changed)
  Q_PROPERTY(QVariantList relatedChats READ relatedChats NOTIFY changed)
  // {label, source} per source of the newest answer that has any.
  Q_PROPERTY(QVariantList lastSources READ lastSources NOTIFY changed)
  Q_PROPERTY(QString saveHint READ saveHint NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  // The small calendar sits at the panel's foot.
  Q_PROPERTY(bool showsCalendar READ showsCalendar NOTIFY changed)

 public:
  explicit SidePanelView(QObject* parent = nullptr);

  QObject* model() const { return model_.get(); }
  // Follows `model` (a SidePanelState; anything else is taken as none) from now on.
  void setModel(QObject* model);

  bool shown() const noexcept { return shown_; }
  void setShown(bool shown);

  QVariantList tabs() const;
  QString currentTab() const;
  QString wikiMode() const;
  int wikiModeIndex() const;
  QStringList wikiModeTitles() const;
  QString wikiModeExplanation() const;
  bool wikiModeEnabled() const;
  QString cloudNote() const;
  QStringList attachments() const;
  QVariantList relatedPages() const;
  QVariantList relatedChats() const;
  QVariantList lastSources() const;
  QString saveHint() const;
  bool canSave() const;
  bool showsCalendar() const;

  // Shows tab `id` (a raw value); the tab already shown, or an unknown id, writes nothing.
  Q_INVOKABLE void selectTab(const QString& id);
  // A drop of the dragged payload `payload` (a TabDrag's bytes) on tab `target`: accepted (true) only for a
  // drag of the kind "context", which then moves the dragged tab onto the target.
  Q_INVOKABLE bool dropOnTab(const QString& payload, const QString& target);
  // The payload that a drag of tab `id` carries.
  Q_INVOKABLE QString dragPayload(const QString& id) const;
  // Makes tab `id` the one shown at launch.
  Q_INVOKABLE void makeDefault(const QString& id);
  // Sets the open chat's Library use to the mode at `index` of wikiModeTitles and saves the chat; nothing
  // without an open chat or while no Library section is open.
  Q_INVOKABLE void chooseWikiMode(int index);
  // Opens related chat `id` on the chats page.
  Q_INVOKABLE void openChat(const QString& id);
  // Opens the Library page named by the source text `source` in the page reader; an unreadable source
  // changes nothing.
  Q_INVOKABLE void openSource(const QString& source);
  // The save card: starts the Library save when it can run.
  Q_INVOKABLE void save();
  Q_SIGNAL void modelChanged();
  Q_SIGNAL void shownChanged();
  Q_SIGNAL void changed();

 private:
  void selectionMayHaveChanged();
  std::optional<std::size_t> messageCount() const;

  // The host of the followed state, or nullptr without one.
  SidePanelHost* host() const { return model_ ? &model_->host() : nullptr; }

  StateLink<SidePanelState> model_;
  // What the change triggers compare with: the open chat and its message count when last seen.
  std::optional<sundrelane::Uuid> seenID_;
  std::optional<std::size_t> seenCount_;
  bool shown_ = false;
};

}  // namespace orvik
