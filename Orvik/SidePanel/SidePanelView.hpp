#pragma once

#include <QObject>
#include <QString>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "Base/StateLink.hpp"
#include "Platform/Uuid.hpp"
#include "SidePanel/SidePanelState.hpp"

namespace orvik {

// One tab of the strip: its raw value as id and title, whether it is shown and whether it is the one shown
// at launch, and its menu's text.
struct PanelTabValue {
  Q_GADGET
  QML_VALUE_TYPE(panelTab)

  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(bool selected MEMBER selected)
  Q_PROPERTY(bool isDefault MEMBER isDefault)
  Q_PROPERTY(QString menuText MEMBER menuText)

 public:
  QString id;
  QString title;
  bool selected = false;
  bool isDefault = false;
  QString menuText;

  bool operator==(const PanelTabValue&) const = default;
};

// A Library page the panel links to: its label and the source text that opens it.
struct PageLinkValue {
  Q_GADGET
  QML_VALUE_TYPE(pageLink)

  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QString source MEMBER source)

 public:
  QString label;
  QString source;

  bool operator==(const PageLinkValue&) const = default;
};

// An earlier chat related to the open one, with the help naming the words they share.
struct RelatedChatValue {
  Q_GADGET
  QML_VALUE_TYPE(relatedChat)

  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString help MEMBER help)

 public:
  QString id;
  QString title;
  QString help;

  bool operator==(const RelatedChatValue&) const = default;
};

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
  // Each tab in strip order.
  Q_PROPERTY(QList<orvik::PanelTabValue> tabs READ tabs NOTIFY changed)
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
  Q_PROPERTY(QList<orvik::PageLinkValue> relatedPages READ relatedPages NOTIFY changed)
  Q_PROPERTY(QList<orvik::RelatedChatValue> relatedChats READ relatedChats NOTIFY changed)
  // The sources of the newest answer that has any.
  Q_PROPERTY(QList<orvik::PageLinkValue> lastSources READ lastSources NOTIFY changed)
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

  QList<PanelTabValue> tabs() const;
  QString currentTab() const;
  QString wikiMode() const;
  int wikiModeIndex() const;
  QStringList wikiModeTitles() const;
  QString wikiModeExplanation() const;
  bool wikiModeEnabled() const;
  QString cloudNote() const;
  QStringList attachments() const;
  QList<PageLinkValue> relatedPages() const;
  QList<RelatedChatValue> relatedChats() const;
  QList<PageLinkValue> lastSources() const;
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
