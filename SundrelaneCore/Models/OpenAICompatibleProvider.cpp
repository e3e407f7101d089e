/*
 * Sends a chat as one streamed POST and passes the answer text on piece by piece. stream() pins
 * the address when the provider is local, has makeURLRequest() build the body and makePost() the
 * request around it, then reads the reply line by line and lets delta() pick the text out of each
 * event. An error inside the stream leaves delta() as an exception, so pieces already handed to
 * the sink stay delivered. The presets differ in base URL, key, session and the local flag, not in
 * how they talk to the server.
 */
#include "Models/OpenAICompatibleProvider.hpp"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "Models/CloudSession.hpp"
#include "Models/LocalEndpoint.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "Models/SSE.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/HttpStream.hpp"
#include "Platform/HttpUrl.hpp"

namespace sundrelane {

using JsonValue = nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Servers put their own status in "code" where they have one; a word there ("rate_limit_exceeded") or none
// leaves the generic server error.
ProviderError streamedError(const JsonValue& error) {
  if (error.is_string()) return ProviderError::badStatus(500, error.get<std::string>());
  int status = 500;
  std::string message;
  if (error.is_object()) {
    // The type is tested before the range, and the range before the narrowing to int. A code of
    // 429 is kept; 200, or a word, leaves 500.
    if (const auto code = error.find("code");
        code != error.end() && code->is_number_integer() && *code >= 400 && *code <= 599)
      status = code->get<int>();
    if (const auto text = error.find("message"); text != error.end() && text->is_string())
      message = text->get<std::string>();
  }
  return ProviderError::badStatus(status, std::move(message));
}

// A local server is reached directly and only where it was asked to be.
HttpSession withoutDetours(HttpSession session) {
  // The session came in by value, so the caller's own copy keeps its settings.
  session.useProxy = false;
  session.followRedirects = false;
  return session;
}

}  // namespace

// The session is fixed up from the isLocal argument while the members are set up, so no local
// provider exists with proxy or redirects on. A null resolver is replaced, which lets stream() and
// verifyPrivate() dereference resolver_ unchecked.
OpenAICompatibleProvider::OpenAICompatibleProvider(std::string id, std::string displayName, std::string baseURL,
                                                   std::optional<std::string> apiKey, bool isLocal,
                                                   HttpSession session, std::shared_ptr<const HostResolver> resolver)
    : id_(std::move(id)),
      displayName_(std::move(displayName)),
      baseURL_(std::move(baseURL)),
      apiKey_(std::move(apiKey)),
      isLocal_(isLocal),
      session_(isLocal ? withoutDetours(session) : session),
      resolver_(resolver ? std::move(resolver) : std::make_shared<SystemHostResolver>()) {}

OpenAICompatibleProvider OpenAICompatibleProvider::openAI(std::string apiKey) {
  // No resolver is given; the constructor fills in the system one, but stream() pins just local
  // providers and leaves it unused here.
  return {"openai", "OpenAI", std::string(openAIBaseURL), std::move(apiKey), false, CloudSession::shared()};
}

OpenAICompatibleProvider OpenAICompatibleProvider::openRouter(std::string apiKey) {
  return {"openrouter", "OpenRouter", std::string(openRouterBaseURL), std::move(apiKey), false, CloudSession::shared()};
}

OpenAICompatibleProvider OpenAICompatibleProvider::ollama(std::string host, std::shared_ptr<const HostResolver> resolver) {
  // The host is taken as the complete base URL. Nothing is added to it here, unlike the embedder's
  // preset, which appends "/v1" itself, so a caller has to include any such path.
  return {"ollama", "Ollama (local)", std::move(host), std::nullopt, true, LocalEndpoint::makeSession(300s),
          std::move(resolver)};
}

OpenAICompatibleProvider OpenAICompatibleProvider::lmStudio(std::string host,
                                                            std::shared_ptr<const HostResolver> resolver) {
  return {"lmstudio", "LM Studio (local)", std::move(host), std::nullopt, true, LocalEndpoint::makeSession(300s),
          std::move(resolver)};
}

HttpRequest OpenAICompatibleProvider::makeURLRequest(const ChatRequest& request,
                                                     const std::optional<std::string>& base) const {
  JsonValue messages = JsonValue::array();
  for (const ChatMessage& message : request.messages)
    messages.push_back({{"role", rawValue(message.role)}, {"content", message.content}});
  JsonValue body = {{"model", request.model}, {"stream", true}, {"max_tokens", request.maxTokens},
               {"messages", std::move(messages)}};
  // Left out when unset, not sent as null, so that the server applies its own default.
  if (request.temperature) body["temperature"] = *request.temperature;
  if (request.reasoningEffort) body["reasoning_effort"] = *request.reasoningEffort;

  return makePost(base.value_or(baseURL_), "chat/completions", body, apiKey_);
}

// Also called by the embedder with the path "embeddings", so a change to headers, time-out or
// encoding here reaches both clients.
HttpRequest OpenAICompatibleProvider::makePost(std::string_view base, std::string_view path, const JsonValue& body,
                                               const std::optional<std::string>& apiKey) {
  auto url = HttpUrl::appendingPath(base, path);
  if (!url) throw HttpError(HttpError::Case::badURL);
  HttpRequest http;
  http.method = "POST";
  http.url = std::move(*url);
  http.headers.push_back({"Content-Type", "application/json"});
  if (apiKey) http.headers.push_back({"Authorization", "Bearer " + *apiKey});
  // The replace handler keeps one broken byte in a message from making dump() throw and failing
  // the whole request.
  http.body = body.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
  http.timeout = 60s;
  return http;
}

std::optional<std::string> OpenAICompatibleProvider::delta(std::string_view payload) {
  const JsonValue chunk = JsonValue::parse(payload, nullptr, false);
  if (chunk.is_discarded() || !chunk.is_object()) return std::nullopt;
  // Comes before the look at the choices, so a payload with both throws and its text is not
  // delivered. A null error counts as none.
  if (const auto error = chunk.find("error"); error != chunk.end() && !error->is_null()) throw streamedError(*error);
  const auto choices = chunk.find("choices");
  // The test for an empty array guards the front() calls below, which are undefined on one.
  if (choices == chunk.end() || !choices->is_array() || choices->empty() ||
      !std::all_of(choices->begin(), choices->end(), [](const JsonValue& choice) { return choice.is_object(); }))
    return std::nullopt;
  // Further choices are ignored: {"choices":[{"delta":{"content":"Hi"}}]} gives "Hi", and a second
  // choice would not change that.
  const auto delta = choices->front().find("delta");
  if (delta == choices->front().end() || !delta->is_object()) return std::nullopt;
  const auto content = delta->find("content");
  if (content == delta->end() || !content->is_string()) return std::nullopt;
  return content->get<std::string>();
}

void OpenAICompatibleProvider::stream(const ChatRequest& request, const TextSink& onText, std::stop_token stop) const {
  const std::optional<std::string> pinned =
      isLocal_ ? std::optional<std::string>(LocalEndpoint::pin(baseURL_, *resolver_)) : std::nullopt;
  // For a local provider the request carries the pinned address; otherwise pinned is empty and
  // baseURL_ is used.
  const HttpRequest http = makeURLRequest(request, pinned);
  HttpStream body = SSE::streamLines(session_, http, stop);

  // "[DONE]" ends the reply; whatever the server sends after it is not read.
  SSE::forEachLineUntil(body, [&](std::string_view line) {
    const auto payload = SSE::dataPayload(line);
    // Lines without a data payload are passed over; returning true asks for the next line, false
    // ends the reading.
    if (!payload) return true;
    // Tested before delta(), which would take this marker for broken JSON, return nothing and let
    // the loop read on.
    if (*payload == "[DONE]") return false;
    if (const auto piece = delta(*payload)) onText(*piece);
    return true;
  });
}

void OpenAICompatibleProvider::verifyPrivate(const std::string& model, std::stop_token) const {
  if (!isLocal_) throw PrivateModeError::providerIsNotLocal();
  // Called for its exceptions alone; the address it returns is not needed. If the pin holds, the
  // next line still throws, so a caller can never take a normal return for a confirmation.
  LocalEndpoint::pin(baseURL_, *resolver_);
  throw PrivateModeError::cannotConfirm(model);
}

}  // namespace sundrelane
