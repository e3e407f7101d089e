#pragma once

#include <memory>

#include "Models/LLMProvider.hpp"

namespace sundrelane {

// A model that the local server lists but forwards to a host elsewhere, or one it has not said runs here:
// the request goes to this machine, the user's text may not stay on it. Everything that treats a cloud
// model with care (the outbound gate and its review, the send ledger, the kill switch, the Private rule)
// asks isLocal(), so this wrapper says no, refuses every Private check, and lets a stream through only
// while the kill switch lets the internet through. The rest is the local server's own client.
class HostedElsewhere final : public LLMProvider {
 public:
  // What the server said of the model.
  enum class Known {
    forwarded,   // it runs elsewhere
    unconfirmed  // nothing that shows it runs here
  };

  explicit HostedElsewhere(std::shared_ptr<const LLMProvider> server, Known known = Known::forwarded)
      : server_(std::move(server)), known_(known) {}

  std::string id() const override { return server_->id(); }
  std::string displayName() const override { return server_->displayName(); }
  bool isLocal() const override { return false; }

  // Throws NetworkBlockedError while the kill switch blocks, and when it closes during the stream.
  void stream(const ChatRequest& request, const TextSink& onText, std::stop_token stop) const override;
  void streamEvents(const ChatRequest& request, const EventSink& onEvent, std::stop_token stop) const override;

  // Always throws PrivateModeError: modelNotLocal(model) for a forwarded model, else cannotConfirm(model).
  void verifyPrivate(const std::string& model, std::stop_token stop) const override;

 private:
  std::shared_ptr<const LLMProvider> server_;
  Known known_;
};

}  // namespace sundrelane
