/*
 * Answers each getter straight from the followed state's host and caches nothing, so QML reads
 * again only when a notify signal tells it to. `setModel` wires the host's changes to those
 * signals. Without a model the getters give "idle", false or empty text, and the operations do
 * nothing.
 */
#include "Sidebar/SidebarStatus.hpp"

#include "Guard/VPNLightText.hpp"

namespace orvik {

void SidebarStatus::setModel(QObject* model) {
  if (!model_.follow(model)) return;
  model_.on(&SidebarState::kbJobChanged, this, &SidebarStatus::kbJobChanged);
  // The hover text is made from the VPN status and two preferences, so all three sources lead to
  // `vpnHelpChanged`.
  model_.on(&SidebarState::vpnStatusChanged, this, &SidebarStatus::vpnHelpChanged);
  if (model_) {
    Preferences& preferences = model_->host().preferences();
    model_.keep(connect(&preferences, &Preferences::vpnServiceNameChanged, this, &SidebarStatus::vpnHelpChanged));
    model_.keep(connect(&preferences, &Preferences::vpnKillSwitchChanged, this, &SidebarStatus::vpnHelpChanged));
  }
  // A new model may change every value, so all properties are announced at once.
  emit kbJobChanged();
  emit vpnHelpChanged();
  emit modelChanged();
}

QString SidebarStatus::kbJob() const {
  // Idle is tested first; a job neither idle nor working counts as "review".
  if (!model_ || model_->host().kbJob().isIdle()) return QStringLiteral("idle");
  return model_->host().kbJob().isWorking() ? QStringLiteral("working") : QStringLiteral("review");
}

QString SidebarStatus::kbProgress() const {
  return model_ ? QString::fromStdString(model_->host().kbProgress()) : QString();
}

bool SidebarStatus::kbSheetVisible() const { return model_ && model_->host().kbSheetVisible(); }

bool SidebarStatus::vpnConnected() const {
  return model_ && model_->host().vpnStatus() == sundrelane::VPNStatus::connected;
}

QString SidebarStatus::vpnHelp() const {
  if (!model_) return {};
  const SidebarHost& host = model_->host();
  return QString::fromStdString(sundrelane::VPNLightText::tooltip(host.vpnStatus(), host.preferences().vpnServiceName(),
                                                                  host.preferences().vpnKillSwitch()));
}

void SidebarStatus::openSettings() {
  if (model_) model_->host().openSettings();
}

void SidebarStatus::cancelKBJob() {
  if (model_) model_->host().cancelKBJob();
}

void SidebarStatus::showKBSheet() {
  if (model_) model_->host().showKBSheet();
}

}  // namespace orvik
