#include "Models/AnthropicProvider.hpp"

#include <nlohmann/json.hpp>

#include "Models/ProviderError.hpp"
#include "Models/SSE.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/HttpStream.hpp"
#include "Platform/HttpUrl.hpp"

namespace sundrelane {

using JsonValue = nlohmann::json;
using namespace std::chrono_literals;

namespace {

// The HTTP status each error type of the service is documented with, so that an error met inside a
// reply is worded like the same error sent as a status.
int statusOfErrorType(const JsonValue& type) {
  struct Entry {
    const char* type;
    int status;
  };
  static constexpr Entry kStatuses[] = {
      {"invalid_request_error", 400}, {"authentication_error", 401}, {"billing_error", 402},
      {"permission_error", 403},      {"not_found_error", 404},      {"request_too_large", 413},
      {"rate_limit_error", 429},      {"api_error", 500},            {"timeout_error", 504},
      {"overloaded_error", 529},
  };
  if (type.is_string())
    for (const Entry& entry : kStatuses)
      if (type.get_ref<const std::string&>() == entry.type) return entry.status;
  return 500;
}

ProviderError streamedError(const JsonValue& event) {
  const auto error = event.find("error");
  if (error == event.end() || !error->is_object()) return ProviderError::badStatus(500, {});
  const auto message = error->find("message");
  const auto type = error->find("type");
  return ProviderError::badStatus(type == error->end() ? 500 : statusOfErrorType(*type),
                                  message != error->end() && message->is_string() ? message->get<std::string>() : "");
}

}  // namespace

AnthropicProvider::AnthropicProvider(std::string apiKey, std::string baseURL, HttpSession session)
    : apiKey_(std::move(apiKey)), baseURL_(std::move(baseURL)), session_(session) {}

HttpRequest AnthropicProvider::makeURLRequest(const ChatRequest& request) const {
  std::string system;
  bool firstSystem = true;
  JsonValue messages = JsonValue::array();
  for (const ChatMessage& message : request.messages) {
    if (message.role == Role::system) {
      if (!firstSystem) system += "\n\n";
      system += message.content;
      firstSystem = false;
    } else {
      messages.push_back({{"role", rawValue(message.role)}, {"content", message.content}});
    }
  }
  JsonValue body = {{"model", request.model}, {"stream", true}, {"max_tokens", request.maxTokens},
               {"messages", std::move(messages)}};
  if (!system.empty()) body["system"] = system;
  if (request.temperature) body["temperature"] = *request.temperature;

  auto url = HttpUrl::appendingPath(baseURL_, "v1/messages");
  if (!url) throw HttpError(HttpError::Case::badURL);
  HttpRequest http;
  http.method = "POST";
  http.url = std::move(*url);
  http.headers = {{"Content-Type", "application/json"},
                  {"x-api-key", apiKey_},
                  {"anthropic-version", std::string(apiVersion)}};
  http.body = body.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
  http.timeout = 60s;
  return http;
}

std::optional<std::string> AnthropicProvider::delta(std::string_view payload) {
  const JsonValue event = JsonValue::parse(payload, nullptr, false);
  if (event.is_discarded() || !event.is_object()) return std::nullopt;
  const auto type = event.find("type");
  if (type == event.end() || !type->is_string()) return std::nullopt;
  if (*type == "error") throw streamedError(event);
  if (*type != "content_block_delta") return std::nullopt;
  const auto delta = event.find("delta");
  if (delta == event.end() || !delta->is_object()) return std::nullopt;
  const auto text = delta->find("text");
  if (text == delta->end() || !text->is_string()) return std::nullopt;
  return text->get<std::string>();
}

void AnthropicProvider::stream(const ChatRequest& request, const TextSink& onText, std::stop_token stop) const {
  const HttpRequest http = makeURLRequest(request);
  HttpStream body = SSE::streamLines(session_, http, stop);
  SSE::forEachLine(body, [&](std::string_view line) {
    const auto payload = SSE::dataPayload(line);
    if (!payload) return;
    if (const auto piece = delta(*payload)) onText(*piece);
  });
}

}  // namespace sundrelane
