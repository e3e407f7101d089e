#pragma once

#include <string>

#include "Models/LLMProvider.hpp"

namespace sundrelane {

// The provider handed out for a cloud kind while the VPN kill switch blocks outside traffic: every reply
// ends at once with NetworkBlockedError, before anything is sent. Its streamEvents and verifyPrivate are the
// interface's defaults (so verifyPrivate throws PrivateModeError::providerIsNotLocal). Any thread.
class KillSwitchProvider final : public LLMProvider {
 public:
  // `kind` is the provider kind's raw value ("anthropic", ...), which is also the id.
  explicit KillSwitchProvider(std::string kind) : kind_(std::move(kind)) {}

  const std::string& kind() const noexcept { return kind_; }

  std::string id() const override { return kind_; }
  std::string displayName() const override { return "Blocked by the VPN kill switch"; }
  bool isLocal() const override { return false; }

  // Throws NetworkBlockedError.
  void stream(const ChatRequest& request, const TextSink& onText, std::stop_token stop) const override;

 private:
  std::string kind_;
};

}  // namespace sundrelane
