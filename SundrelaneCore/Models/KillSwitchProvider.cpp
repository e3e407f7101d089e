/*
 * Refuses a reply by throwing at once, touching neither request nor sink.
 */
#include "Models/KillSwitchProvider.hpp"

#include "Platform/NetworkBlockedError.hpp"

namespace sundrelane {

void KillSwitchProvider::stream(const ChatRequest&, const TextSink&, std::stop_token) const {
  throw NetworkBlockedError();
}

}  // namespace sundrelane
