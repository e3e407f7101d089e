#include "Platform/NetworkGate.hpp"

#include "Platform/NetworkBlockedError.hpp"

namespace sundrelane {

NetworkGate& NetworkGate::shared() {
  static NetworkGate gate;
  return gate;
}

void NetworkGate::configure(bool killSwitch, VPNStatus vpn) {
  bool closes = false;
  {
    const std::lock_guard hold(lock_);
    killSwitch_ = killSwitch;
    vpn_ = vpn;
    closes = blocks(killSwitch, vpn);
    if (closes) closings_.fetch_add(1, std::memory_order_acq_rel);
  }
  if (!closes) return;
  // A pass removes itself under passesLock_ before it dies, so every pointer here is alive while waking.
  const std::lock_guard hold(passesLock_);
  for (Pass* pass : passes_)
    if (pass->wake_) pass->wake_();
}

bool NetworkGate::blocksOutbound() const {
  const std::lock_guard hold(lock_);
  return blocks(killSwitch_, vpn_);
}

std::unique_ptr<NetworkGate::Pass> NetworkGate::admit(std::function<void()> wake) {
  std::uint64_t closings = 0;
  {
    const std::lock_guard hold(lock_);
    if (blocks(killSwitch_, vpn_)) throw NetworkBlockedError();
    closings = closings_.load(std::memory_order_acquire);
  }
  // A closing between the check above and the registration below is still seen: the pass is then
  // already revoked by its count, and the transfer checks revoked() before it connects.
  std::unique_ptr<Pass> pass(new Pass(*this, closings, std::move(wake)));
  const std::lock_guard hold(passesLock_);
  passes_.insert(pass.get());
  return pass;
}

NetworkGate::Pass::Pass(NetworkGate& gate, std::uint64_t closings, std::function<void()> wake)
    : gate_(gate), closings_(closings), wake_(std::move(wake)) {}

NetworkGate::Pass::~Pass() {
  const std::lock_guard hold(gate_.passesLock_);
  gate_.passes_.erase(this);
}

bool NetworkGate::Pass::revoked() const noexcept {
  return gate_.closings_.load(std::memory_order_acquire) != closings_;
}

}  // namespace sundrelane
