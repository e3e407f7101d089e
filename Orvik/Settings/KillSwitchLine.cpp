#include "Settings/KillSwitchLine.hpp"

#include "AppModel/AppModel.hpp"
#include "AppModel/QmlValue.hpp"
#include "Settings/NetworkSettings.hpp"

namespace orvik {

KillSwitchLine::KillSwitchLine(QObject* parent) : ModelView(parent) {}

void KillSwitchLine::follow() {
  group({&Preferences::vpnKillSwitchChanged, &AppModel::vpnStatusChanged}, &KillSwitchLine::changed);
}

bool KillSwitchLine::shown() const { return appModel() && appModel()->preferences().vpnKillSwitch(); }

bool KillSwitchLine::allowed() const {
  return appModel() && sundrelane::NetworkSettings::killSwitchStatus(appModel()->vpnStatus()).allowed;
}

QString KillSwitchLine::text() const {
  if (!appModel()) return {};
  return qmlvalue::text(sundrelane::NetworkSettings::killSwitchStatus(appModel()->vpnStatus()).text);
}

}  // namespace orvik
