#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Models/ChatMessage.hpp"
#include "Models/LLMProvider.hpp"
#include "Models/PullProgress.hpp"
#include "Models/StreamEvent.hpp"
#include "Platform/HostResolver.hpp"
#include "Platform/HttpMessage.hpp"
#include "Platform/HttpSession.hpp"

namespace sundrelane {

// The client of a local model server that speaks the Ollama interface on this machine's loopback interface.
//
// Every request first pins the base address to a loopback address (LocalEndpoint::pin) and goes out on a
// session without proxy, cookies or redirects (LocalEndpoint::makeSession), so a redirect comes back as a
// 3xx and is refused. It sends no key, and it never goes through the network gate: its traffic stays on the
// loopback interface.
//
// An immutable value; every operation may run on any thread, several at once.
class OllamaProvider final : public LLMProvider {
 public:
  // The address the program uses: plain HTTP to the loopback host on port 11434.
  static constexpr std::string_view defaultBaseURL = "http://127.0.0.1:11434";
  static constexpr int defaultMaxContext = 16384;

  // `maxContext` is the largest context window, in tokens, a chat may ask for; `timeout` sets the session
  // for chats and the private-mode check (idle `timeout`, whole transfer three times that); `resolver`
  // resolves the base address's host for the pin (the system resolver when null).
  OllamaProvider(std::string baseURL, int maxContext, std::chrono::seconds timeout,
                 std::shared_ptr<const HostResolver> resolver);

  std::string id() const override { return "ollama"; }
  std::string displayName() const override { return "Ollama (local)"; }
  bool isLocal() const override { return true; }

  const std::string& baseURL() const noexcept { return baseURL_; }
  int maxContext() const noexcept { return maxContext_; }
  const HttpSession& localSession() const noexcept { return localSession_; }

  // The reply's text pieces; reasoning is dropped. Throws as streamEvents().
  void stream(const ChatRequest& request, const TextSink& onText, std::stop_token stop) const override;

  // Streams one "api/chat" request as text and thinking events.
  // Throws PrivateModeError (the pin's cases; redirected for a 3xx reply), ProviderError (promptTooLong
  // before any network use; badStatus for another status outside 2xx, with the start of the body; badStatus
  // 500 with the server's text for an error line, after the events before it), HttpError, and what `onEvent`
  // throws.
  void streamEvents(const ChatRequest& request, const EventSink& onEvent, std::stop_token stop) const override;

  // Returns only when the server lists `model` as installed here with a real size, does not report it as
  // hosted elsewhere, and shows its format. Throws PrivateModeError: the pin's cases, cannotConfirm(model)
  // for an answer that does not show the model runs here, modelNotLocal(model), redirected; HttpError:
  // cannotConnect when nothing listens at the address (the server is not running), cancelled on a stop.
  void verifyPrivate(const std::string& model, std::stop_token stop) const override;

  // The "api/chat" request for `request`, sent to `base` (the base address when absent).
  // Throws ProviderError::promptTooLong(contextSize, maxContext) when the context it needs is above
  // maxContext.
  HttpRequest makeURLRequest(const ChatRequest& request, const std::optional<std::string>& base = std::nullopt) const;

  // 1 for no messages; else (the sum over messages of their characters + 16) / 3 + 1.
  static long long estimatedTokens(const std::vector<ChatMessage>& messages);

  // The context window asked for a need of `need` tokens: need rounded up to a multiple of 2048, at least
  // 4096.
  static long long contextSize(long long need) noexcept;

  // One reply line as an event, or nothing (not a JSON object, no message, nothing to show). A tool call
  // becomes a text event holding {"args":...,"tool":name} as compact JSON with sorted keys.
  // Throws ProviderError::badStatus(500, text) for a line with an "error" text.
  static std::optional<StreamEvent> event(std::string_view line);

  // The installed models' names in ascending order.
  // Throws PrivateModeError (the pin's cases; redirected for a 3xx), ProviderError::invalidResponse (another
  // status than 200, or a body of the wrong shape), HttpError.
  static std::vector<std::string> installedModels(std::string_view baseURL, const HostResolver& resolver,
                                                  std::stop_token stop = {});

  // Installed model name to its parameter-size text ("8.0B"). A body that is not an object or has no
  // "models" array gives an empty map.
  // Throws PrivateModeError (the pin's cases), ProviderError::invalidResponse (any status but 200, 3xx
  // included), nlohmann::json::parse_error for a body that is not JSON, HttpError.
  static std::map<std::string, std::string> installedModelSizes(std::string_view baseURL, const HostResolver& resolver,
                                                                std::stop_token stop = {});

  // What the model list says of each installed model.
  struct Listing {
    std::map<std::string, std::string> sizes;  // name to its parameter-size text
    std::set<std::string> remote;              // an entry of the name names a host elsewhere
    std::set<std::string> local;               // an entry of the name was read and names none
  };

  // The model list read as installedModelSizes reads it, with where each entry says its model runs (an
  // entry without a name text is skipped). Throws as installedModelSizes.
  static Listing installedListing(std::string_view baseURL, const HostResolver& resolver, std::stop_token stop = {});
  // `installedListing` of an "api/tags" body. Throws nlohmann::json::parse_error for a body that is not JSON.
  static Listing parseListing(std::string_view body);

  // Model name to what its "api/show" says it can do ("completion", "thinking", "embedding", ...).
  using CapabilityMap = std::map<std::string, std::vector<std::string>>;

  // What the server's "api/show" says of each installed model.
  struct ModelShows {
    CapabilityMap capabilities;     // a name with a non-empty list of texts
    std::set<std::string> remote;   // a name the server forwards to a host elsewhere (its details say so)
    std::set<std::string> local;    // a name whose details were read and name no host elsewhere
  };

  // Asks "api/show" of each of `names`, one at a time in the given order. A name is left out of the
  // capabilities when they cannot be read: a failed request, a reply that is not an object, or no non-empty
  // list of texts (servers older than the list); it is left out of `remote` and `local` on a failed request
  // or a reply that is not an object. Never throws but std::bad_alloc: a failed pin gives empty shows, a
  // stop ends the asking.
  static ModelShows showsOf(const std::vector<std::string>& names, std::string_view baseURL,
                            const HostResolver& resolver, std::stop_token stop = {});

  // Where the installed models run, by the list and the details together.
  struct Places {
    std::set<std::string> remote;  // named as forwarded elsewhere by either
    std::set<std::string> local;   // read by either, and named as forwarded by neither
  };
  // Any name in neither set is not known to run here: nothing the server said shows where it runs.
  static Places placesOf(const Listing& listing, const ModelShows& shows);

  // The names of `known` that list "thinking", leaving out names containing "embed" (any case).
  static std::set<std::string> thinkingAmong(const CapabilityMap& known);

  // The sorted "name" texts of an "api/tags" body. Throws ProviderError::invalidResponse unless the body is
  // a JSON object whose "models" is an array of objects.
  static std::vector<std::string> parseModelNames(std::string_view body);

  // The "capabilities" texts of an "api/show" reply; empty when missing or not an array of texts.
  static std::vector<std::string> capabilities(const nlohmann::json& reply);

  // Whether the object names a non-empty "remote_host" or "remote_model".
  static bool reportsRemote(const nlohmann::json& object);

  // Downloads `name` over "api/pull", handing each progress line to `onProgress`; returns when the server
  // closes the body. A line reporting an error is handed on as progress and the download goes on.
  // Throws ProviderError::invalidResponse for a name ModelAdvisor::isValidModelName refuses (nothing is
  // sent), PrivateModeError (the pin's cases; redirected for a 3xx), ProviderError::badStatus(status, "")
  // for another status than 200, HttpError (cancelled on a stop), and what `onProgress` throws.
  static void pull(const std::string& name, std::string_view baseURL, const HostResolver& resolver,
                   const std::function<void(const PullProgress&)>& onProgress, std::stop_token stop = {});

  // One line of a download's reply, or nothing (not a JSON object, or no status and no error).
  static std::optional<PullProgress> parsePullLine(std::string_view line);

 private:
  // One request of the private-mode check: GET without a body, POST with one; a JSON object back.
  nlohmann::json json(const std::string& url, const std::optional<nlohmann::json>& body, const std::string& model,
                      std::stop_token stop) const;

  std::string baseURL_;
  int maxContext_;
  std::shared_ptr<const HostResolver> resolver_;
  HttpSession localSession_;
};

}  // namespace sundrelane
