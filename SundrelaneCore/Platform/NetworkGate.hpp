#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>

#include "Platform/VPNStatus.hpp"

namespace sundrelane {

// The VPN kill switch: whether the program may make connections outside this machine.
//
// One gate serves the whole process (shared()). The app configures it from the kill-switch setting and the
// polled VPN state; the provider factory, the feed fetcher and the browser read blocksOutbound() before
// they start; and the HTTP layer asks for a Pass before every request that leaves the machine, so no
// outside request starts while the gate blocks and every outside transfer under way is cut off the moment
// the gate closes.
//
// Thread rule: every operation may be called from any thread at once. The switch and the VPN state are
// written together and read together under one short-held lock, so a reader never sees one new and the
// other old. Local traffic never goes through the gate.
class NetworkGate {
 public:
  // The one sentence shown whenever the kill switch stops a connection.
  static constexpr std::string_view explanation =
      "The VPN kill switch is on and the system does not report a VPN connection, so Orvik is not making "
      "internet connections. Connect your VPN, or turn the kill switch off in Settings.";

  // True exactly when `killSwitch` is on and `vpn` is not `connected`.
  static constexpr bool blocks(bool killSwitch, VPNStatus vpn) noexcept {
    return killSwitch && vpn != VPNStatus::connected;
  }

  // The process-wide gate, made on first use (safe when first asked for from several threads). A gate that
  // was never configured blocks nothing.
  static NetworkGate& shared();

  // A gate of its own, for tests of the gate itself; the program uses shared().
  NetworkGate() = default;
  NetworkGate(const NetworkGate&) = delete;
  NetworkGate& operator=(const NetworkGate&) = delete;

  // Sets both fields together. When the result blocks, every Pass given out before is revoked and its
  // wake function called (on this thread, before configure returns).
  void configure(bool killSwitch, VPNStatus vpn);

  // blocks() of the configured fields; constant time under a short-held lock.
  bool blocksOutbound() const;

  // Leave for one outside transfer. It stays good until the gate next closes; the transfer checks revoked()
  // while it runs and stops when it turns true.
  class Pass {
   public:
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // True once the gate has closed since this pass was given. Lock-free; any thread.
    bool revoked() const noexcept;

   private:
    friend class NetworkGate;
    Pass(NetworkGate& gate, std::uint64_t closings, std::function<void()> wake);

    NetworkGate& gate_;
    const std::uint64_t closings_;
    const std::function<void()> wake_;
  };

  // A pass for one outside transfer. `wake` (may be empty) is called at most once per closing of the gate
  // while the pass lives, from the thread that closes the gate; it must be quick, must not throw and must
  // not call into the gate. Throws NetworkBlockedError while the gate blocks.
  std::unique_ptr<Pass> admit(std::function<void()> wake = {});

 private:
  mutable std::mutex lock_;
  bool killSwitch_ = false;
  VPNStatus vpn_ = VPNStatus::unknown;
  // Counts configurations that blocked; a pass made before the latest one is revoked.
  std::atomic<std::uint64_t> closings_{0};

  // Passes to wake on closing. A separate lock, so that the state lock is never held while waking.
  std::mutex passesLock_;
  std::set<Pass*> passes_;
};

}  // namespace sundrelane
