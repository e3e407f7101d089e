#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Models/ChatMessage.hpp"
#include "Models/LLMProvider.hpp"
#include "Platform/HttpMessage.hpp"
#include "Platform/HttpSession.hpp"

namespace sundrelane {

// The client of Anthropic's Messages service: one streamed "v1/messages" request per reply, read as
// server-sent events. Only answer text is read; reasoning, tool input and usage reports are not.
//
// The API key travels only in the "x-api-key" header. With CloudSession's settings no redirect is followed
// (a 3xx ends the reply as a bad status), so the key never goes to a host the user did not choose. The key
// is never part of an error.
//
// streamEvents() and verifyPrivate() are the interface's defaults: every piece is a text event, and the
// client is never local (verifyPrivate throws PrivateModeError::providerIsNotLocal).
//
// An immutable value; every operation may run on any thread, several at once.
class AnthropicProvider final : public LLMProvider {
 public:
  // The service's API origin (scheme and host, no path).
  static constexpr std::string_view defaultBaseURL = "https://api.anthropic.com";
  static constexpr std::string_view apiVersion = "2023-06-01";

  // `apiKey` is sent unchanged (also when empty); `baseURL` is where the Messages interface lives, the
  // path "v1/messages" is appended to it; requests go through `session`.
  AnthropicProvider(std::string apiKey, std::string baseURL, HttpSession session);

  std::string id() const override { return "anthropic"; }
  std::string displayName() const override { return "Anthropic"; }
  bool isLocal() const override { return false; }

  const std::string& baseURL() const noexcept { return baseURL_; }
  const HttpSession& session() const noexcept { return session_; }
  // Whether the provider holds exactly `key`; the key itself is not handed out.
  bool usesKey(std::string_view key) const noexcept { return apiKey_ == key; }

  // The reply's answer text in pieces, in arrival order (an empty piece too).
  // Throws ProviderError: badStatus(status, start of the body) for a status outside 2xx, 3xx included;
  // badStatus for an error event inside the reply (see delta()), after the pieces before it.
  // Also HttpError (badURL for a base URL that is not http or https, transport failures, cancelled on a
  // stop), NetworkBlockedError, std::invalid_argument for a key that cannot be a header value (its text is
  // not in the error), and what `onText` throws.
  void stream(const ChatRequest& request, const TextSink& onText, std::stop_token stop) const override;

  // The streamed request: POST to baseURL + "v1/messages" with the JSON content type, the key, the API
  // version and a 60-second idle time-out. System messages travel as one "system" text (their contents in
  // order, two line feeds between them; left out when that text is empty); the other messages go in order,
  // unchanged, as {"role", "content"}. "temperature" only when the request has one; the reasoning effort,
  // sources and ratings are never sent. Text that is not UTF-8 is sent with U+FFFD in its place.
  // Throws HttpError::Case::badURL when the base URL is not an absolute http or https URL.
  HttpRequest makeURLRequest(const ChatRequest& request) const;

  // The answer text of one event payload (the text after "data:", trimmed): the "text" of a
  // "content_block_delta" event's "delta" object; nothing for anything else (not JSON, other event types,
  // reasoning and tool-input deltas).
  // Throws ProviderError::badStatus for an "error" event: its "error"."message" text (empty when missing)
  // with the HTTP status that the error's type stands for ("rate_limit_error" 429, "overloaded_error" 529,
  // "authentication_error" 401, ...; 500 for an unknown type).
  static std::optional<std::string> delta(std::string_view payload);

 private:
  std::string apiKey_;
  std::string baseURL_;
  HttpSession session_;
};

}  // namespace sundrelane
