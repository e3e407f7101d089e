#include "Settings/KillSwitchLine.hpp"

#include "AppModel/QmlValue.hpp"
#include "Settings/NetworkSettings.hpp"

namespace orvik {

KillSwitchLine::KillSwitchLine(QObject* parent) : PaneView(parent) {}

void KillSwitchLine::follow() {
  on(&Preferences::vpnKillSwitchChanged, this, &KillSwitchLine::changed);
  on(&SettingsState::vpnStatusChanged, this, &KillSwitchLine::changed);
  emit changed();
}

bool KillSwitchLine::shown() const { return state() && state()->preferences().vpnKillSwitch(); }

bool KillSwitchLine::allowed() const {
  return state() && sundrelane::NetworkSettings::killSwitchStatus(state()->vpnStatus()).allowed;
}

QString KillSwitchLine::text() const {
  if (!state()) return {};
  return qmlvalue::text(sundrelane::NetworkSettings::killSwitchStatus(state()->vpnStatus()).text);
}

}  // namespace orvik
