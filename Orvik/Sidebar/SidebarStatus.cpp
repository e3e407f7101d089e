#include "Sidebar/SidebarStatus.hpp"

#include "AppModel/AppModel.hpp"
#include "Guard/VPNLightText.hpp"

namespace orvik {

void SidebarStatus::follow() {
  group({&AppModel::kbJobChanged}, &SidebarStatus::kbJobChanged);
  group({&AppModel::vpnStatusChanged, &Preferences::vpnServiceNameChanged, &Preferences::vpnKillSwitchChanged},
        &SidebarStatus::vpnHelpChanged);
}

QString SidebarStatus::kbJob() const {
  if (!appModel() || appModel()->kbJob().isIdle()) return QStringLiteral("idle");
  return appModel()->kbJob().isWorking() ? QStringLiteral("working") : QStringLiteral("review");
}

QString SidebarStatus::vpnHelp() const {
  if (!appModel()) return {};
  return QString::fromStdString(
      sundrelane::VPNLightText::tooltip(appModel()->vpnStatus(), appModel()->preferences().vpnServiceName(), appModel()->preferences().vpnKillSwitch()));
}

void SidebarStatus::openSettings() {
  if (appModel()) appModel()->openSettings();
}

void SidebarStatus::cancelKBJob() {
  if (appModel()) appModel()->cancelKBJob();
}

}  // namespace orvik
