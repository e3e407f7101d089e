#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "Sidebar/SidebarState.hpp"

namespace orvik {

// What the sidebar's foot shows beside the settings: the state of the Library job card and the VPN light,
// with the footer's two operations. It follows the SidebarState given as `model`. Main thread only.
class SidebarStatus : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // "idle", "working" or "review": the Library job's state.
  Q_PROPERTY(QString kbJob READ kbJob NOTIFY kbJobChanged)
  // The running job's progress line, and whether its review sheet is up.
  Q_PROPERTY(QString kbProgress READ kbProgress NOTIFY kbJobChanged)
  Q_PROPERTY(bool kbSheetVisible READ kbSheetVisible NOTIFY kbJobChanged)
  // Whether the VPN is connected, and the VPN light's hover text.
  Q_PROPERTY(bool vpnConnected READ vpnConnected NOTIFY vpnHelpChanged)
  Q_PROPERTY(QString vpnHelp READ vpnHelp NOTIFY vpnHelpChanged)

 public:
  explicit SidebarStatus(QObject* parent = nullptr) : QObject(parent) {}

  QObject* model() const { return model_.get(); }
  // Follows `model` (a SidebarState; anything else is taken as none) from now on.
  void setModel(QObject* model);

  QString kbJob() const;
  QString kbProgress() const;
  bool kbSheetVisible() const;
  bool vpnConnected() const;
  QString vpnHelp() const;

  // Opens the settings window through the action the main window installed; nothing before that.
  Q_INVOKABLE void openSettings();
  // Ends the Library job, dropping a waiting review: the job becomes idle.
  Q_INVOKABLE void cancelKBJob();
  // Puts the Library job's review sheet up.
  Q_INVOKABLE void showKBSheet();

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void kbJobChanged();
  Q_SIGNAL void vpnHelpChanged();

 private:
  StateLink<SidebarState> model_;
};

}  // namespace orvik
