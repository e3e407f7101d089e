/*
 * Turns a list of texts into vectors with one POST to a local or remote server. embed() pins the
 * address when the embedder is local, builds the request, checks the status before reading the
 * body, and hands the body to parse(), which puts the vectors back in the order of the texts. The
 * number of texts goes along to parse(), since a reply with another number of vectors cannot be
 * matched to them.
 */
#include "Models/OpenAICompatibleEmbedder.hpp"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "Models/LocalEndpoint.hpp"
#include "Models/OllamaProvider.hpp"
#include "Models/OpenAICompatibleProvider.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/HttpStream.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

using JsonValue = nlohmann::json;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kErrorBodyBytes = 300;

// The start of an error reply, read no further than needed.
std::string errorStart(HttpStream& reply) {
  std::string start;
  // Pieces are added whole, so the loop can overshoot: two pieces of 200 bytes make 400, cut to
  // 300 below.
  while (start.size() < kErrorBodyBytes) {
    const auto piece = reply.read();
    if (!piece) break;
    start += *piece;
  }
  start.resize(std::min(start.size(), kErrorBodyBytes));
  return Text::isValidUTF8(start) ? start : std::string();
}

std::optional<std::vector<float>> numbers(const JsonValue& element) {
  const auto embedding = element.find("embedding");
  if (embedding == element.end() || !embedding->is_array()) return std::nullopt;
  std::vector<float> vector;
  vector.reserve(embedding->size());
  for (const JsonValue& number : *embedding) {
    // One entry that is not a number drops the whole vector, as a shortened one would have the
    // wrong dimension; parse() then refuses the reply on its count.
    if (!number.is_number()) return std::nullopt;
    vector.push_back(number.get<float>());
  }
  return vector;
}

long long indexOf(const JsonValue& element) {
  const auto index = element.find("index");
  // An index written as 1.0 is not an integer to the parser and counts as 0.
  return index != element.end() && index->is_number_integer() ? index->get<long long>() : 0;
}

}  // namespace

// A null resolver is replaced here, so embed() can dereference resolver_ without a check.
OpenAICompatibleEmbedder::OpenAICompatibleEmbedder(std::string id, std::string baseURL, std::string model,
                                                   std::optional<std::string> apiKey, bool isLocal,
                                                   HttpSession session, std::shared_ptr<const HostResolver> resolver)
    : id_(std::move(id)),
      baseURL_(std::move(baseURL)),
      model_(std::move(model)),
      apiKey_(std::move(apiKey)),
      isLocal_(isLocal),
      session_(session),
      resolver_(resolver ? std::move(resolver) : std::make_shared<SystemHostResolver>()) {
  if (isLocal_) {
    // A local server is reached directly and only where it was asked to be.
    session_.useProxy = false;
    // A 3xx reply then reaches embed() with its own status and is thrown as a bad status.
    session_.followRedirects = false;
  }
}

OpenAICompatibleEmbedder OpenAICompatibleEmbedder::ollama(std::string model) {
  return {"ollama-embed", std::string(OllamaProvider::defaultBaseURL) + "/v1", std::move(model), std::nullopt, true,
          LocalEndpoint::makeSession(300s)};
}

HttpRequest OpenAICompatibleEmbedder::makeURLRequest(const std::vector<std::string>& texts,
                                                     const std::optional<std::string>& base) const {
  HttpRequest http = OpenAICompatibleProvider::makePost(base.value_or(baseURL_), "embeddings",
                                                        JsonValue{{"model", model_}, {"input", texts}}, apiKey_);
  http.maxBodyBytes = maxReplyBytes;
  return http;
}

std::vector<std::vector<float>> OpenAICompatibleEmbedder::embed(const std::vector<std::string>& texts,
                                                                std::stop_token stop) const {
  if (texts.empty()) return {};
  // Pinned anew on each call. For a remote embedder this stays empty, and makeURLRequest() falls
  // back to baseURL_.
  const std::optional<std::string> pinned =
      isLocal_ ? std::optional<std::string>(LocalEndpoint::pin(baseURL_, *resolver_)) : std::nullopt;
  HttpStream reply(session_, makeURLRequest(texts, pinned), std::move(stop));
  if (reply.status() < 200 || reply.status() > 299) throw ProviderError::badStatus(reply.status(), errorStart(reply));
  return parse(reply.readAll(), texts.size());
}

std::vector<std::vector<float>> OpenAICompatibleEmbedder::parse(std::string_view data, std::size_t expected) {
  const JsonValue reply = JsonValue::parse(data, nullptr, false);
  if (reply.is_discarded() || !reply.is_object()) throw ProviderError::invalidResponse();
  const auto elements = reply.find("data");
  if (elements == reply.end() || !elements->is_array() ||
      !std::all_of(elements->begin(), elements->end(), [](const JsonValue& element) { return element.is_object(); }))
    throw ProviderError::invalidResponse();

  // Pointers into reply, so sorting moves no JSON; they hold as long as reply is alive and
  // unchanged.
  std::vector<const JsonValue*> ordered;
  for (const JsonValue& element : *elements) ordered.push_back(&element);
  // Elements arriving with indexes 2, 0, 1 come out as 0, 1, 2. Without indexes they all compare
  // equal, and the stable sort keeps their order of arrival.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const JsonValue* a, const JsonValue* b) { return indexOf(*a) < indexOf(*b); });

  std::vector<std::vector<float>> vectors;
  for (const JsonValue* element : ordered)
    if (auto vector = numbers(*element)) vectors.push_back(std::move(*vector));
  // Three texts and one element without usable numbers make 2 against 3. That is refused, because
  // the vectors after the gap would move to the wrong texts.
  if (vectors.size() != expected) throw ProviderError::invalidResponse();
  return vectors;
}

}  // namespace sundrelane
