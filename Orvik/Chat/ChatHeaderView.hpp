#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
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
  // {id (raw value), name} per provider kind, in order.
  Q_PROPERTY(QVariantList providers READ providers CONSTANT)
  Q_PROPERTY(QString provider READ provider NOTIFY providerChanged)
  // "text" (typed), "menu" (installed local models that can chat) or "status" (none listed, with Retry).
  Q_PROPERTY(QString modelField READ modelField NOTIFY providerChanged)
  Q_PROPERTY(QString currentModel READ currentModel NOTIFY providerChanged)
  Q_PROPERTY(QString localStatus READ localStatus NOTIFY providerChanged)
  // {name, title, bold} per installed local model that can chat, in order.
  Q_PROPERTY(QVariantList localModels READ localModels NOTIFY providerChanged)
  // The local menu's label: {rated, accuracy, speed, name}; and its tooltip.
  Q_PROPERTY(QVariantMap modelLabel READ modelLabel NOTIFY providerChanged)
  Q_PROPERTY(QString modelHelp READ modelHelp NOTIFY providerChanged)
  // Whether the provider and model may be changed now: not while a message is on its way
  // (SendPipeline::sendUnderWay).
  Q_PROPERTY(bool canChooseModel READ canChooseModel NOTIFY sendingChanged)
  // The lock menu: whether the chat has a lock, the button's tooltip, and its items
  // {action, text, symbol, enabled, dividerBefore}; actions "lockNow", "removeLock", "lock", "reveal".
  Q_PROPERTY(bool locked READ locked NOTIFY lockChanged)
  Q_PROPERTY(QString lockHelp READ lockHelp NOTIFY lockChanged)
  Q_PROPERTY(QVariantList lockItems READ lockItems NOTIFY lockChanged)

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
  QVariantList providers() const;
  QString provider() const;
  QString modelField() const;
  bool canChooseModel() const;
  QString currentModel() const;
  QString localStatus() const;
  QVariantList localModels() const;
  QVariantMap modelLabel() const;
  QString modelHelp() const;
  bool locked() const;
  QString lockHelp() const;
  QVariantList lockItems() const;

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
