#pragma once

#include <QObject>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "Chat/ChatScreenState.hpp"

namespace orvik {

// An item of the chat's actions menu: the label as shown, and for a reader its words apart from the keys it
// shows.
struct ChatActionItem {
  Q_GADGET
  QML_VALUE_TYPE(chatActionItem)

  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString section MEMBER section)
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString keys MEMBER keys)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(bool enabled MEMBER enabled)

 public:
  QString id;
  QString section;
  QString label;
  QString name;
  QString keys;
  QString symbol;
  bool enabled = false;

  bool operator==(const ChatActionItem&) const = default;
};

// A Library-use mode in the actions menu's submenu, ticked when it is the open chat's.
struct WikiModeChoice {
  Q_GADGET
  QML_VALUE_TYPE(wikiModeChoice)

  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(bool checked MEMBER checked)

 public:
  QString label;
  bool checked = false;

  bool operator==(const WikiModeChoice&) const = default;
};

// Whether each of the header's quick buttons works now.
struct QuickAvailability {
  Q_GADGET
  QML_VALUE_TYPE(quickAvailability)

  Q_PROPERTY(bool toDo MEMBER toDo)
  Q_PROPERTY(bool calendar MEMBER calendar)
  Q_PROPERTY(bool save MEMBER save)

 public:
  bool toDo = false;
  bool calendar = false;
  bool save = false;

  bool operator==(const QuickAvailability&) const = default;
};

// The chat's actions menu, from the ChatScreenState `model`: its items with their enabled rules, the Library-use
// submenu, and what each item does. Main thread only.
class ChatActionsView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // The items in menu order; "wikiMode" is the Library-use submenu.
  Q_PROPERTY(QList<orvik::ChatActionItem> items READ items NOTIFY itemsChanged)
  // The Library-use modes, in order.
  Q_PROPERTY(QList<orvik::WikiModeChoice> wikiModes READ wikiModes NOTIFY itemsChanged)
  // Whether Save can start now, and when it cannot, why (the save hint).
  Q_PROPERTY(bool canSave READ canSave NOTIFY itemsChanged)
  Q_PROPERTY(QString saveHint READ saveHint NOTIFY itemsChanged)
  // Whether the header's quick buttons work.
  Q_PROPERTY(orvik::QuickAvailability quick READ quick NOTIFY itemsChanged)

 public:
  explicit ChatActionsView(QObject* parent = nullptr);

  QObject* model() const { return model_.get(); }
  // Follows `model` (an AppModel; anything else is taken as none) from now on.
  void setModel(QObject* model);

  QList<ChatActionItem> items() const;
  QList<WikiModeChoice> wikiModes() const;

  // Runs item `id` when it is enabled; nothing otherwise.
  Q_INVOKABLE void run(const QString& id);
  bool canSave() const;
  QuickAvailability quick() const;
  // Runs quick button `id` ("toDo", "calendar", "save") when it works; nothing otherwise.
  Q_INVOKABLE void runQuick(const QString& id);
  QString saveHint() const;
  // Sets the open chat's Library use to mode `index` and saves the chat; nothing while no section is open.
  Q_INVOKABLE void chooseWikiMode(int index);

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void itemsChanged();

 private:
  // The host of the followed state, or nullptr without one.
  ChatScreenHost* host() const { return model_ ? &model_->host() : nullptr; }

  StateLink<ChatScreenState> model_;
};

}  // namespace orvik
