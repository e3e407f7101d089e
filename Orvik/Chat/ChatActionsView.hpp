#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "Chat/ChatScreenState.hpp"

namespace orvik {

// The chat's actions menu, from the ChatScreenState `model`: its items with their enabled rules, the Library-use
// submenu, and what each item does. Main thread only.
class ChatActionsView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // {id, section, label, name, keys, symbol, enabled} per item in menu order: the label as shown, and for a
  // reader its words apart from the keys it shows; "wikiMode" is the Library-use submenu.
  Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
  // {label, checked} per Library-use mode, in order.
  Q_PROPERTY(QVariantList wikiModes READ wikiModes NOTIFY itemsChanged)
  // Whether Save can start now, and when it cannot, why (the save hint).
  Q_PROPERTY(bool canSave READ canSave NOTIFY itemsChanged)
  Q_PROPERTY(QString saveHint READ saveHint NOTIFY itemsChanged)
  // Whether the header's quick buttons work: {toDo, calendar, save}.
  Q_PROPERTY(QVariantMap quick READ quick NOTIFY itemsChanged)

 public:
  explicit ChatActionsView(QObject* parent = nullptr);

  QObject* model() const { return model_.get(); }
  // Follows `model` (an AppModel; anything else is taken as none) from now on.
  void setModel(QObject* model);

  QVariantList items() const;
  QVariantList wikiModes() const;

  // Runs item `id` when it is enabled; nothing otherwise.
  Q_INVOKABLE void run(const QString& id);
  bool canSave() const;
  QVariantMap quick() const;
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
