#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "AppModel/ModelLink.hpp"

namespace orvik {

class ContentView;

// The chat's actions menu, from the ContentView `view` and its AppModel: its items with their enabled
// rules, the Library-use submenu, and what each item does. Main thread only.
class ChatActionsView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* view READ view WRITE setView NOTIFY viewChanged)
  // {id, section, label, symbol, enabled} per item in menu order; "wikiMode" is the Library-use submenu.
  Q_PROPERTY(QVariantList items READ items NOTIFY changed)
  // {label, checked} per Library-use mode, in order.
  Q_PROPERTY(QVariantList wikiModes READ wikiModes NOTIFY changed)

 public:
  explicit ChatActionsView(QObject* parent = nullptr);

  QObject* view() const;
  // Follows the ContentView `view` and its model from now on (anything else is taken as none).
  void setView(QObject* view);

  QVariantList items() const;
  QVariantList wikiModes() const;

  // Runs item `id` when it is enabled; nothing otherwise.
  Q_INVOKABLE void run(const QString& id);
  // Sets the open chat's Library use to mode `index` and saves the chat; nothing while no section is open.
  Q_INVOKABLE void chooseWikiMode(int index);

  Q_SIGNAL void viewChanged();
  Q_SIGNAL void changed();

 private:
  void followModel();

  QPointer<ContentView> view_;
  ModelLink model_;
};

}  // namespace orvik
