#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Models/ChatMessage.hpp"
#include "Models/LLMProvider.hpp"
#include "Platform/HostResolver.hpp"
#include "Platform/HttpMessage.hpp"
#include "Platform/HttpSession.hpp"

namespace sundrelane {

// The client of any service that speaks the OpenAI chat-completions interface with streamed replies: the
// OpenAI and OpenRouter cloud services, and servers of that kind on this machine. One streamed
// "chat/completions" request per reply, read as server-sent events up to "[DONE]"; only answer text is read.
//
// A key, when there is one, travels only as the bearer token of the "Authorization" header; it is never part
// of an error. The cloud presets go through CloudSession's settings, which follow no redirect.
//
// A provider that says it is local pins its base URL to a loopback address (LocalEndpoint::pin) before
// every request and sends without proxy and without following redirects, whatever session it was given: a
// host that is not this machine fails the request before anything is sent, so it can never pass for local.
//
// streamEvents() is the interface's default (every piece is a text event). An immutable value; every
// operation may run on any thread, several at once.
class OpenAICompatibleProvider final : public LLMProvider {
 public:
  static constexpr std::string_view openAIBaseURL = "https://api.openai.com/v1";
  static constexpr std::string_view openRouterBaseURL = "https://openrouter.ai/api/v1";

  // Requests go to `baseURL` + "chat/completions" through `session`. `resolver` resolves the host of a
  // local provider for the pin (the system resolver when null); a cloud provider never uses it.
  OpenAICompatibleProvider(std::string id, std::string displayName, std::string baseURL,
                           std::optional<std::string> apiKey, bool isLocal, HttpSession session,
                           std::shared_ptr<const HostResolver> resolver = nullptr);

  // The cloud presets: "openai" "OpenAI" and "openrouter" "OpenRouter" at their HTTPS bases, with the key,
  // not local, on CloudSession::shared().
  static OpenAICompatibleProvider openAI(std::string apiKey);
  static OpenAICompatibleProvider openRouter(std::string apiKey);

  // The presets for servers on this machine: "ollama" "Ollama (local)" and "lmstudio" "LM Studio (local)"
  // at the given base URL, without key, local, on a LocalEndpoint session of 300 seconds.
  static OpenAICompatibleProvider ollama(std::string host, std::shared_ptr<const HostResolver> resolver = nullptr);
  static OpenAICompatibleProvider lmStudio(std::string host, std::shared_ptr<const HostResolver> resolver = nullptr);

  std::string id() const override { return id_; }
  std::string displayName() const override { return displayName_; }
  bool isLocal() const override { return isLocal_; }

  const std::string& baseURL() const noexcept { return baseURL_; }
  const HttpSession& session() const noexcept { return session_; }
  bool hasKey() const noexcept { return apiKey_.has_value(); }
  // Whether the provider holds exactly `key`; the key itself is not handed out.
  bool usesKey(std::string_view key) const noexcept { return apiKey_ && *apiKey_ == key; }

  // The reply's answer text in pieces, in arrival order (an empty piece too), up to a "[DONE]" payload
  // (the rest of the body is not read) or the end of the body.
  // Throws PrivateModeError (a local provider's pin: notLoopback, resolvesElsewhere) before anything is sent;
  // ProviderError: badStatus(status, start of the body) for a status outside 2xx, 3xx included; badStatus
  // for an error object inside the reply (see delta()), after the pieces before it. Also HttpError (badURL,
  // transport failures, cancelled on a stop), NetworkBlockedError, std::invalid_argument for a key that
  // cannot be a header value (its text is not in the error), and what `onText` throws.
  void stream(const ChatRequest& request, const TextSink& onText, std::stop_token stop) const override;

  // Never returns. Throws PrivateModeError: providerIsNotLocal for a provider that is not local; for a local
  // one the pin's error, or cannotConfirm(model) when the pin holds (the interface cannot show where a model
  // runs).
  void verifyPrivate(const std::string& model, std::stop_token stop) const override;

  // The streamed request (see makePost), sent to `base` in place of the base URL when given, at
  // "chat/completions". Every message goes in order as {"role", "content"}; "temperature" and
  // "reasoning_effort" only when the request has them; sources and ratings are never sent.
  // Throws HttpError::Case::badURL when the URL is not an absolute http or https URL.
  HttpRequest makeURLRequest(const ChatRequest& request, const std::optional<std::string>& base = std::nullopt) const;

  // A POST of `body` as compact JSON to `base` + `path`, with the JSON content type, "Authorization: Bearer
  // <key>" when there is a key (an empty key too) and a 60-second idle time-out: the request shape every
  // endpoint of the interface shares. Text that is not UTF-8 is sent with U+FFFD in its place.
  // Throws HttpError::Case::badURL when `base` is not an absolute http or https URL.
  static HttpRequest makePost(std::string_view base, std::string_view path, const nlohmann::json& body,
                              const std::optional<std::string>& apiKey);

  // The answer text of one event payload (the text after "data:", trimmed, other than "[DONE]"): the
  // "content" text of the first choice's "delta" object, when "choices" is a non-empty array of objects;
  // nothing for anything else (not JSON, a role-only delta, reasoning, a usage report with no choices, a
  // null content).
  // Throws ProviderError::badStatus for a payload with a non-null "error" member: the error's "message" text
  // (or the error itself when it is a text; else empty) with its numeric "code" when that is 400 to 599,
  // else 500.
  static std::optional<std::string> delta(std::string_view payload);

 private:
  std::string id_;
  std::string displayName_;
  std::string baseURL_;
  std::optional<std::string> apiKey_;
  bool isLocal_;
  HttpSession session_;
  std::shared_ptr<const HostResolver> resolver_;
};

}  // namespace sundrelane
