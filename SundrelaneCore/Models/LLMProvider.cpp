/*
 * Gives providers defaults that rest on their own stream() and isLocal(): both adapters pass a
 * callback that runs inside the blocking call.
 */
#include "Models/LLMProvider.hpp"

#include "Models/PrivateModeError.hpp"
#include "Platform/HttpError.hpp"

namespace sundrelane {

void LLMProvider::streamEvents(const ChatRequest& request, const EventSink& onEvent, std::stop_token stop) const {
  stream(request, [&](std::string_view piece) { onEvent(StreamEvent::text(std::string(piece))); }, std::move(stop));
}

void LLMProvider::verifyPrivate(const std::string& model, std::stop_token) const {
  if (isLocal()) throw PrivateModeError::cannotConfirm(model);
  throw PrivateModeError::providerIsNotLocal();
}

std::string LLMProvider::complete(const ChatRequest& request, std::stop_token stop) const {
  std::string reply;
  stream(
      request,
      [&](std::string_view piece) {
        // Subtracting avoids overflow: reply never exceeds the limit, so the difference cannot
        // wrap. A piece that fills it to exactly 8 MiB is still taken.
        if (piece.size() > maxCompleteBytes - reply.size()) throw HttpError(HttpError::Case::tooLarge);
        reply += piece;
      },
      std::move(stop));
  return reply;
}

}  // namespace sundrelane
