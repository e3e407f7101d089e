#include "Models/HostedElsewhere.hpp"

#include <atomic>

#include "Models/PrivateModeError.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/NetworkBlockedError.hpp"
#include "Platform/NetworkGate.hpp"

namespace sundrelane {

namespace {

// Runs `forward` with a stop token that also fires when the kill switch closes; a stream cut short that
// way ends in NetworkBlockedError rather than as a cancel the user never asked for.
template <class Forward>
void throughTheGate(std::stop_token stop, Forward forward) {
  std::stop_source inner;
  std::atomic<bool> closed = false;
  const auto pass = NetworkGate::shared().admit([&] {
    closed = true;
    inner.request_stop();
  });
  const std::stop_callback outer(stop, [&] { inner.request_stop(); });
  try {
    forward(inner.get_token());
  } catch (const HttpError& error) {
    if (closed && error.kind() == HttpError::Case::cancelled) throw NetworkBlockedError();
    throw;
  }
}

}  // namespace

void HostedElsewhere::stream(const ChatRequest& request, const TextSink& onText, std::stop_token stop) const {
  throughTheGate(std::move(stop), [&](std::stop_token token) { server_->stream(request, onText, token); });
}

void HostedElsewhere::streamEvents(const ChatRequest& request, const EventSink& onEvent, std::stop_token stop) const {
  throughTheGate(std::move(stop), [&](std::stop_token token) { server_->streamEvents(request, onEvent, token); });
}

void HostedElsewhere::verifyPrivate(const std::string& model, std::stop_token) const {
  if (known_ == Known::forwarded) throw PrivateModeError::modelNotLocal(model);
  throw PrivateModeError::cannotConfirm(model);
}

}  // namespace sundrelane
