#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "AppModel/ModelLink.hpp"

namespace orvik {

// What the sidebar's foot shows beside the AppModel's plain properties: the state of the Library job
// card and the VPN light's hover text, with the footer's two operations. Main thread only.
class SidebarStatus : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* app READ app WRITE setApp NOTIFY appChanged)
  // "idle", "working" or "review": the Library job's state.
  Q_PROPERTY(QString kbJob READ kbJob NOTIFY kbJobChanged)
  Q_PROPERTY(QString vpnHelp READ vpnHelp NOTIFY vpnHelpChanged)

 public:
  explicit SidebarStatus(QObject* parent = nullptr) : QObject(parent) {}

  QObject* app() const;
  // Follows `app` (an AppModel; anything else is taken as none) from now on.
  void setApp(QObject* app);
  QString kbJob() const;
  QString vpnHelp() const;

  // Opens the settings window through the action the main window installed; nothing before that.
  Q_INVOKABLE void openSettings();
  // Ends the Library job, dropping a waiting review: the job becomes idle.
  Q_INVOKABLE void cancelKBJob();

  Q_SIGNAL void appChanged();
  Q_SIGNAL void kbJobChanged();
  Q_SIGNAL void vpnHelpChanged();

 private:
  ModelLink app_;
};

}  // namespace orvik
