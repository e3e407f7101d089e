#pragma once

#include <QObject>
#include <QString>
#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "Base/StateView.hpp"
#include "Chat/ChatScreenState.hpp"

namespace orvik {

// Where the answering model runs, as the header's chip and its popover show it.
struct WhereItRuns {
  Q_GADGET
  QML_VALUE_TYPE(whereItRuns)

  Q_PROPERTY(bool runsHere MEMBER runsHere)
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(QString help MEMBER help)
  Q_PROPERTY(QString heading MEMBER heading)
  Q_PROPERTY(QString text MEMBER text)

 public:
  bool runsHere = false;
  QString label;
  QString symbol;
  QString help;
  QString heading;
  QString text;

  bool operator==(const WhereItRuns&) const = default;
};

// A provider kind in the capsule's picker: its raw value and its name.
struct ProviderChoice {
  Q_GADGET
  QML_VALUE_TYPE(providerChoice)

  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString name MEMBER name)

 public:
  QString id;
  QString name;

  bool operator==(const ProviderChoice&) const = default;
};

// An installed local model that can chat, as the capsule's menu lists it: the model's name, its title in
// the menu, and whether it is the one in force (shown bold).
struct LocalModelItem {
  Q_GADGET
  QML_VALUE_TYPE(localModelItem)

  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(bool bold MEMBER bold)

 public:
  QString name;
  QString title;
  bool bold = false;

  bool operator==(const LocalModelItem&) const = default;
};

// The local model menu's label: the model's accuracy and speed words when it is rated, its name otherwise.
struct LocalModelLabel {
  Q_GADGET
  QML_VALUE_TYPE(localModelLabel)

  Q_PROPERTY(bool rated MEMBER rated)
  Q_PROPERTY(QString accuracy MEMBER accuracy)
  Q_PROPERTY(QString speed MEMBER speed)
  Q_PROPERTY(QString name MEMBER name)

 public:
  bool rated = false;
  QString accuracy;
  QString speed;
  QString name;

  bool operator==(const LocalModelLabel&) const = default;
};

// An item of the chat's lock menu; `action` is "lockNow", "removeLock", "lock" or "reveal".
struct LockMenuItem {
  Q_GADGET
  QML_VALUE_TYPE(lockMenuItem)

  Q_PROPERTY(QString action MEMBER action)
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(bool enabled MEMBER enabled)
  Q_PROPERTY(bool dividerBefore MEMBER dividerBefore)

 public:
  QString action;
  QString text;
  QString symbol;
  bool enabled = false;
  bool dividerBefore = false;

  bool operator==(const LockMenuItem&) const = default;
};

// What the chat header shows and does, from the ChatScreenState `model`: the open chat's title and privacy
// chips, the buttons that bring a hidden column back, where the answering model runs, the provider and
// model capsule, and the chat's lock menu. Main thread only.
class ChatHeaderView : public orvik::StateView {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString title READ title NOTIFY chatChanged)  // the chat's, or "Orvik" with none open
  Q_PROPERTY(bool hasChat READ hasChat NOTIFY chatChanged)
  Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY chatChanged)
  Q_PROPERTY(bool isPrivate READ isPrivate NOTIFY chatChanged)
  Q_PROPERTY(bool isIncognito READ isIncognito NOTIFY chatChanged)
  Q_PROPERTY(bool showSidebarButton READ showSidebarButton NOTIFY columnsChanged)
  Q_PROPERTY(bool showPanelButton READ showPanelButton NOTIFY columnsChanged)
  Q_PROPERTY(orvik::WhereItRuns whereItRuns READ whereItRuns NOTIFY providerChanged)
  // Every provider kind, in order.
  Q_PROPERTY(QList<orvik::ProviderChoice> providers READ providers CONSTANT)
  Q_PROPERTY(QString provider READ provider NOTIFY providerChanged)
  // Where the provider stands in `providers`, or -1 without one.
  Q_PROPERTY(int providerIndex READ providerIndex NOTIFY providerChanged)
  // "text" (typed), "menu" (installed local models that can chat) or "status" (none listed, with Retry).
  Q_PROPERTY(QString modelField READ modelField NOTIFY providerChanged)
  Q_PROPERTY(QString currentModel READ currentModel NOTIFY providerChanged)
  Q_PROPERTY(QString localStatus READ localStatus NOTIFY providerChanged)
  // The installed local models that can chat, in order.
  Q_PROPERTY(QList<orvik::LocalModelItem> localModels READ localModels NOTIFY providerChanged)
  // The local menu's label, and its tooltip.
  Q_PROPERTY(orvik::LocalModelLabel modelLabel READ modelLabel NOTIFY providerChanged)
  Q_PROPERTY(QString modelHelp READ modelHelp NOTIFY providerChanged)
  // Whether the provider and model may be changed now: not while a message is on its way
  // (SendPipeline::sendUnderWay).
  Q_PROPERTY(bool canChooseModel READ canChooseModel NOTIFY sendingChanged)
  // The lock menu: whether the chat has a lock, the button's tooltip, and its items.
  Q_PROPERTY(bool locked READ locked NOTIFY lockChanged)
  Q_PROPERTY(QString lockHelp READ lockHelp NOTIFY lockChanged)
  Q_PROPERTY(QList<orvik::LockMenuItem> lockItems READ lockItems NOTIFY lockChanged)

 public:
  explicit ChatHeaderView(QObject* parent = nullptr);

  QString title() const;
  bool hasChat() const;
  bool hasMessages() const;
  bool isPrivate() const;
  bool isIncognito() const;
  bool showSidebarButton() const;
  bool showPanelButton() const;
  WhereItRuns whereItRuns() const;
  QList<ProviderChoice> providers() const;
  QString provider() const;
  int providerIndex() const;
  QString modelField() const;
  bool canChooseModel() const;
  QString currentModel() const;
  QString localStatus() const;
  QList<LocalModelItem> localModels() const;
  LocalModelLabel modelLabel() const;
  QString modelHelp() const;
  bool locked() const;
  QString lockHelp() const;
  QList<LockMenuItem> lockItems() const;

  // How many of the row's optional groups stay in it. `widths` are the groups' widths, spacing included, in
  // the order they stay; `room` is what the row has left for them beside its fixed items and the title's
  // readable width. All stay when all fit. Otherwise the leading groups that fit stay: the last `menuless`
  // groups need nothing more to leave, every other group that leaves goes to an overflow button
  // `overflowWidth` wide, whose room is then kept for it.
  Q_INVOKABLE static int groupsInRow(double room, const QVariantList& widths, int menuless, double overflowWidth);

  // The chips: switch the open chat's Private mark or its incognito flag.
  Q_INVOKABLE void togglePrivate();
  Q_INVOKABLE void toggleIncognito();
  Q_INVOKABLE void showSidebar();
  Q_INVOKABLE void showPanel();
  // The capsule: the provider by raw value, a typed model name (its write waits for typing to pause), a
  // local model from the menu, and asking the local server again.
  Q_INVOKABLE void chooseProvider(const QString& id);
  Q_INVOKABLE void typeModel(const QString& name);
  Q_INVOKABLE void chooseModel(const QString& name);
  Q_INVOKABLE void retry();
  // A lock menu item by its action: "Lock now" seals the chat and moves the selection on, the others open
  // their lock sheet; a disabled item does nothing.
  Q_INVOKABLE void runLockItem(const QString& action);

  // The open chat: its title, chips and whether it has messages.
  Q_SIGNAL void chatChanged();
  // Which side columns show.
  Q_SIGNAL void columnsChanged();
  // The provider, its models and where it runs.
  Q_SIGNAL void providerChanged();
  Q_SIGNAL void sendingChanged();
  // The open chat's lock and the lock menu.
  Q_SIGNAL void lockChanged();

 protected:
  void follow() override;

 private:
  const sundrelane::Conversation* chat() const;
  // The host of the followed state, or nullptr without one.
  ChatScreenHost* host() const;
};

}  // namespace orvik
