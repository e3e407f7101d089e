// The VPN kill switch's side of the app model: watching the VPN state and keeping the network gate in step
// with it and with the setting.
#include <QPointer>

#include "AppModel/AppModel.hpp"
#include "Platform/NetworkGate.hpp"

namespace orvik {

using namespace std::chrono_literals;
using namespace sundrelane;

namespace {

constexpr auto kPollInterval = 5s;

}  // namespace

void AppModel::startNetworkWatch() {
  if (networkWatchStarted_) return;
  networkWatchStarted_ = true;
  pollVPN();
}

QCoro::Task<> AppModel::pollVPN() {
  QPointer<AppModel> self(this);
  // NetworkManager may take a few seconds to answer over D-Bus: the window keeps drawing meanwhile.
  auto reading = onPool([source = vpnStatusSource_] { return source ? source() : VPNStatus::unknown; });
  const auto read = co_await reading;
  if (!self) co_return;
  setVpnStatus(read ? read.value() : VPNStatus::unknown);
  applyNetworkGate();
  // The next poll counts from the end of this one, so a slow answer never piles polls up.
  networkWatch_ = timers_->start(kPollInterval, [this] { pollVPN(); });
}

void AppModel::applyNetworkGate() {
  NetworkGate& gate = NetworkGate::shared();
  const bool blockedBefore = gate.blocksOutbound();
  gate.configure(preferences_.vpnKillSwitch(), vpnStatus_);
  if (!gate.blocksOutbound() || blockedBefore) return;
  // The HTTP layer has already cut every outside transfer; a reply from a model elsewhere (a cloud kind,
  // or a local-server model it forwards to another host) ends here with what came. A reply of a model on
  // this computer goes on.
  const bool elsewhere = models().providerKind() != ProviderKind::ollama || !models().runsHere(models().currentModel());
  if (elsewhere) sending().stop();
  notices_.report(std::string(NetworkGate::explanation));
}

}  // namespace orvik
