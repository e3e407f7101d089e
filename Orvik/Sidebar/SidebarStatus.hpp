#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "AppModel/ModelView.hpp"

namespace orvik {

// What the sidebar's foot shows beside the AppModel's plain properties: the state of the Library job
// card and the VPN light's hover text, with the footer's two operations. Main thread only.
class SidebarStatus : public orvik::ModelView {
  Q_OBJECT
  QML_ELEMENT

  // "idle", "working" or "review": the Library job's state.
  Q_PROPERTY(QString kbJob READ kbJob NOTIFY kbJobChanged)
  Q_PROPERTY(QString vpnHelp READ vpnHelp NOTIFY vpnHelpChanged)

 public:
  explicit SidebarStatus(QObject* parent = nullptr) : ModelView(parent) {}

  QString kbJob() const;
  QString vpnHelp() const;

  // Opens the settings window through the action the main window installed; nothing before that.
  Q_INVOKABLE void openSettings();
  // Ends the Library job, dropping a waiting review: the job becomes idle.
  Q_INVOKABLE void cancelKBJob();

  Q_SIGNAL void kbJobChanged();
  Q_SIGNAL void vpnHelpChanged();

 protected:
  void follow() override;
};

}  // namespace orvik
