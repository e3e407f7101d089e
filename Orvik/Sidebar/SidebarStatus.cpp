#include "Sidebar/SidebarStatus.hpp"

#include "AppModel/AppModel.hpp"
#include "Guard/VPNLightText.hpp"

namespace orvik {

QObject* SidebarStatus::app() const { return app_.get(); }

void SidebarStatus::setApp(QObject* app) {
  if (!app_.follow(app)) return;
  app_.on({&AppModel::kbJobChanged}, this, &SidebarStatus::kbJobChanged);
  app_.on({&AppModel::vpnStatusChanged, &AppModel::vpnServiceNameChanged, &AppModel::vpnKillSwitchChanged}, this,
          &SidebarStatus::vpnHelpChanged);
  emit appChanged();
  emit kbJobChanged();
  emit vpnHelpChanged();
}

QString SidebarStatus::kbJob() const {
  if (!app_ || app_->kbJob().isIdle()) return QStringLiteral("idle");
  return app_->kbJob().isWorking() ? QStringLiteral("working") : QStringLiteral("review");
}

QString SidebarStatus::vpnHelp() const {
  if (!app_) return {};
  return QString::fromStdString(
      sundrelane::VPNLightText::tooltip(app_->vpnStatus(), app_->vpnServiceName(), app_->vpnKillSwitch()));
}

void SidebarStatus::openSettings() {
  if (app_) app_->openSettings();
}

void SidebarStatus::cancelKBJob() {
  if (app_) app_->setKbJob(KBJobState::idle());
}

}  // namespace orvik
