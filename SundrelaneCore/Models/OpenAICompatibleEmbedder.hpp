#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Models/EmbeddingProvider.hpp"
#include "Platform/HostResolver.hpp"
#include "Platform/HttpMessage.hpp"
#include "Platform/HttpSession.hpp"

namespace sundrelane {

// The embedder of any server with the OpenAI-style embeddings interface: all texts in one
// "embeddings" request, the vectors read back in index order. Its minimum similarity is 0.5.
//
// A key, when there is one, travels only as the bearer token of the "Authorization" header and is never
// part of an error. An embedder that says it is local pins its base URL to a loopback address
// (LocalEndpoint::pin) before every request and sends without proxy and without following redirects,
// whatever session it was given, so texts never leave this machine through it.
//
// An immutable value; every operation may run on any thread, several at once.
class OpenAICompatibleEmbedder final : public EmbeddingProvider {
 public:
  // The largest reply read, in bytes.
  static constexpr std::size_t maxReplyBytes = 128 * 1024 * 1024;

  // Requests go to `baseURL` + "embeddings" through `session`. `resolver` resolves the host of a local
  // embedder for the pin (the system resolver when null).
  OpenAICompatibleEmbedder(std::string id, std::string baseURL, std::string model, std::optional<std::string> apiKey,
                           bool isLocal, HttpSession session, std::shared_ptr<const HostResolver> resolver = nullptr);

  // The local model server's OpenAI-style interface: "ollama-embed" at OllamaProvider::defaultBaseURL +
  // "/v1", no key, local, on the local chat client's session settings (LocalEndpoint, 300 seconds).
  static OpenAICompatibleEmbedder ollama(std::string model);

  std::string id() const override { return id_; }
  bool isLocal() const override { return isLocal_; }
  float minimumSimilarity() const override { return 0.5f; }

  const std::string& baseURL() const noexcept { return baseURL_; }
  const std::string& model() const noexcept { return model_; }
  const HttpSession& session() const noexcept { return session_; }
  bool hasKey() const noexcept { return apiKey_.has_value(); }

  // One vector per text, in order; an empty list sends nothing and gives an empty list.
  // Throws PrivateModeError (a local embedder's pin: notLoopback, resolvesElsewhere) before anything is sent;
  // ProviderError::badStatus(status, the first 300 bytes of the body, or "" when they are not UTF-8) for a
  // status outside 2xx, 3xx included; ProviderError::invalidResponse for a reply parse() refuses; HttpError
  // (tooLarge past maxReplyBytes, badURL, transport failures, cancelled on a stop); NetworkBlockedError;
  // std::invalid_argument for a key that cannot be a header value (its text is not in the error).
  std::vector<std::vector<float>> embed(const std::vector<std::string>& texts, std::stop_token stop) const override;

  // The request for `texts`, sent to `base` in place of the base URL when given: POST to base + "embeddings"
  // with the JSON content type, "Authorization: Bearer <key>" when there is a key, a 60-second idle
  // time-out and the body {"model", "input": texts}. Text that is not UTF-8 is sent with U+FFFD in its place.
  // Throws HttpError::Case::badURL when the URL is not an absolute http or https URL.
  HttpRequest makeURLRequest(const std::vector<std::string>& texts,
                             const std::optional<std::string>& base = std::nullopt) const;

  // The vectors of a reply: the "data" objects sorted by their whole-number "index" (0 when missing; equal
  // indexes keep their order), each one's "embedding" numbers as 32-bit reals; an element without an array
  // of numbers there gives no vector.
  // Throws ProviderError::invalidResponse when `data` is not a JSON object with a "data" array of objects,
  // or when the number of vectors is not `expected`.
  static std::vector<std::vector<float>> parse(std::string_view data, std::size_t expected);

 private:
  std::string id_;
  std::string baseURL_;
  std::string model_;
  std::optional<std::string> apiKey_;
  bool isLocal_;
  HttpSession session_;
  std::shared_ptr<const HostResolver> resolver_;
};

}  // namespace sundrelane
