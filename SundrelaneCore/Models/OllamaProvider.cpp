/*
 * Talks to the local model server: it streams chats, checks that a model really runs on this
 * machine, and reads the lists and details of installed models. Calls that reach the network first
 * pin the base address and then build their URLs on the pinned one. Chats and the private-mode
 * check share the object's session, while the static listing calls make their own with shorter
 * timeouts. Replies pass through small JSON helpers that return nothing for an unexpected shape,
 * and the callers decide whether that means an error, a skipped entry or an unconfirmed model.
 */
#include "Models/OllamaProvider.hpp"

#include <algorithm>
#include <iterator>
#include <limits>

#include "Models/LocalEndpoint.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "Models/SSE.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/HttpStream.hpp"
#include "Platform/HttpUrl.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

using JsonValue = nlohmann::json;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::seconds kChatTimeout = 60s;
constexpr std::chrono::seconds kCheckTimeout = 10s;
constexpr std::chrono::seconds kListTimeout = 3s;
constexpr std::chrono::seconds kShowTimeout = 5s;
// Listings and model descriptions are small; a server that sends more is not read further.
constexpr std::size_t kMaxReplyBytes = 16 * 1024 * 1024;

// Turns a base address that cannot be joined with the path into HttpError badURL, so callers need
// no check of their own.
std::string endpoint(std::string_view base, std::string_view path) {
  auto url = HttpUrl::appendingPath(base, path);
  if (!url) throw HttpError(HttpError::Case::badURL);
  return std::move(*url);
}

// The `false` turns off the parser's exceptions: bad JSON comes back as a discarded value. Valid
// JSON that is not an object, such as a list or a number, gives nothing as well.
std::optional<JsonValue> parseObject(std::string_view text) {
  JsonValue value = JsonValue::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

// The pointer leads into `object` itself, so it may be used only while that value lives unchanged.
// A value that is not an object is accepted and gives null, which lets callers pass "details"
// without checking its shape.
const std::string* textAt(const JsonValue& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return nullptr;
  return &it->get_ref<const std::string&>();
}

// An empty array passes, so a server with no models gives an empty list and not an error. A single
// item of another type rejects the whole array.
bool isArrayOfObjects(const JsonValue& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const JsonValue& item) { return item.is_object(); });
}

// "models" of an "api/tags" reply as an array of objects; nothing when missing or of another shape.
const JsonValue* modelsArray(const JsonValue& reply) {
  if (!reply.is_object()) return nullptr;
  const auto it = reply.find("models");
  if (it == reply.end() || !isArrayOfObjects(*it)) return nullptr;
  return &*it;
}

std::optional<long long> wholeNumber(const JsonValue& value) {
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_unsigned()) return static_cast<long long>(std::min<std::uint64_t>(
      value.get<std::uint64_t>(), static_cast<std::uint64_t>(std::numeric_limits<long long>::max())));
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // bounds lie just inside the range of long long, as converting a larger double would be
    // undefined. The conversion then cuts off the fraction: 1.9 gives 1.
    if (!(number >= -9.2e18 && number <= 9.2e18)) return std::nullopt;
    return static_cast<long long>(number);
  }
  return std::nullopt;
}

// Ill-formed UTF-8 in a message is replaced by U+FFFD; with the default handler dump() would throw
// and the request could not be sent.
std::string serialised(const JsonValue& value) { return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace); }

// The presence of a body decides the method: with one the request becomes a POST of JSON, without
// one it keeps its default method.
HttpRequest jsonRequest(std::string url, const std::optional<JsonValue>& body, std::chrono::seconds timeout) {
  HttpRequest request;
  request.url = std::move(url);
  request.timeout = timeout;
  request.maxBodyBytes = kMaxReplyBytes;
  if (body) {
    request.method = "POST";
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = serialised(*body);
  }
  return request;
}

bool isRedirect(int status) { return status >= 300 && status <= 399; }

// A name with "embed" in it is an embedding model, never asked whether it shows its reasoning.
bool namesAnEmbedder(std::string_view name) { return Text::lowercased(name).find("embed") != std::string::npos; }

}  // namespace

// A null resolver is replaced here, so the methods can dereference resolver_ without testing it.
OllamaProvider::OllamaProvider(std::string baseURL, int maxContext, std::chrono::seconds timeout,
                               std::shared_ptr<const HostResolver> resolver)
    : baseURL_(std::move(baseURL)),
      maxContext_(maxContext),
      resolver_(resolver ? std::move(resolver) : std::make_shared<SystemHostResolver>()),
      localSession_(LocalEndpoint::makeSession(timeout)) {}

// A rough count of three characters to a token, with 16 characters added per message. Messages of
// 100 and 20 characters give 116 + 36 = 152, then 152 / 3 + 1 = 51 tokens.
long long OllamaProvider::estimatedTokens(const std::vector<ChatMessage>& messages) {
  if (messages.empty()) return 1;
  long long characters = 0;
  for (const ChatMessage& message : messages)
    characters += static_cast<long long>(Text::characterCount(message.content)) + 16;
  return characters / 3 + 1;
}

// Adding 2047 before the whole division rounds up: a need of 5000 gives 7047, which holds 2048
// three times, hence 6144. A need of 4096 stays 4096. Needs up to 2048 fall to the minimum, since
// their sum does not pass 4095.
long long OllamaProvider::contextSize(long long need) noexcept {
  const long long rounded = need + 2047;
  return rounded > 4095 ? rounded / 2048 * 2048 : 4096;
}

HttpRequest OllamaProvider::makeURLRequest(const ChatRequest& request, const std::optional<std::string>& base) const {
  // The window has to hold the prompt and the reply, so maxTokens is added to the estimate. The
  // limit is compared with the rounded size: at a maxContext of 16384 a need of 16384 passes,
  // while 16385 rounds up to 18432 and is refused.
  const long long context = contextSize(estimatedTokens(request.messages) + request.maxTokens);
  if (context > maxContext_) throw ProviderError::promptTooLong(context, maxContext_);

  JsonValue messages = JsonValue::array();
  for (const ChatMessage& message : request.messages)
    messages.push_back({{"role", rawValue(message.role)}, {"content", message.content}});
  JsonValue options = {{"num_ctx", context}, {"num_predict", request.maxTokens}};
  if (request.temperature) options["temperature"] = *request.temperature;
  JsonValue body = {{"model", request.model}, {"stream", true}, {"messages", std::move(messages)}, {"options", options}};
  // "think" is left out when no effort was chosen, which leaves the matter to the server. Models
  // whose name begins with "gpt-oss" get the effort as text, with "none" sent as "low"; others get
  // a boolean, so "high" becomes true and "none" false.
  if (request.reasoningEffort) {
    const std::string& effort = *request.reasoningEffort;
    if (request.model.starts_with("gpt-oss"))
      body["think"] = effort == "none" ? std::string("low") : effort;
    else
      body["think"] = effort != "none";
  }

  HttpRequest http;
  http.method = "POST";
  http.url = endpoint(base.value_or(baseURL_), "api/chat");
  http.headers.push_back({"Content-Type", "application/json"});
  http.body = serialised(body);
  http.timeout = kChatTimeout;
  return http;
}

// A line gives at most one event, by a fixed priority: an error throws, then non-empty content,
// then a tool call, then thinking. Thinking that shares a line with content is therefore not
// passed on.
std::optional<StreamEvent> OllamaProvider::event(std::string_view line) {
  const auto object = parseObject(line);
  if (!object) return std::nullopt;
  if (const std::string* error = textAt(*object, "error")) throw ProviderError::badStatus(500, *error);
  const auto message = object->find("message");
  if (message == object->end() || !message->is_object()) return std::nullopt;

  // Empty content must not end the search, because the same message may still hold a tool call or
  // thinking.
  if (const std::string* content = textAt(*message, "content"); content && !content->empty())
    return StreamEvent::text(*content);

  if (const auto calls = message->find("tool_calls");
      calls != message->end() && isArrayOfObjects(*calls) && !calls->empty()) {
    // Only the first call of the line is read; without a function name the line is read on for
    // thinking.
    const JsonValue& first = calls->front();
    const auto function = first.find("function");
    if (function != first.end() && function->is_object()) {
      if (const std::string* name = textAt(*function, "name")) {
        const auto arguments = function->find("arguments");
        // Arguments that are missing or not an object become an empty object, so a call of
        // "search" without them gives {"args":{},"tool":"search"}.
        const JsonValue args = arguments != function->end() && arguments->is_object() ? *arguments : JsonValue::object();
        try {
          // nlohmann's objects keep their keys sorted, so this is the sorted compact form.
          return StreamEvent::text(JsonValue{{"args", args}, {"tool", *name}}.dump());
        } catch (const JsonValue::exception&) {
          // Not writable (ill-formed text inside): read the line on as if it held no tool call.
        }
      }
    }
  }

  if (const std::string* thinking = textAt(*message, "thinking"); thinking && !thinking->empty())
    return StreamEvent::thinking(*thinking);
  return std::nullopt;
}

void OllamaProvider::streamEvents(const ChatRequest& request, const EventSink& onEvent, std::stop_token stop) const {
  // The request is built on the pinned address, so the address that was checked is also the one
  // connected to.
  const std::string pinned = LocalEndpoint::pin(baseURL_, *resolver_);
  const HttpRequest http = makeURLRequest(request, pinned);
  HttpStream body = [&] {
    try {
      return SSE::streamLines(localSession_, http, stop);
    } catch (const ProviderError& error) {
      // A redirect reaches this point as a bad status; it is renamed so that callers can tell a
      // server pointing elsewhere from one that failed. Other errors pass unchanged.
      if (error.kind() == ProviderError::Case::badStatus && isRedirect(error.status()))
        throw PrivateModeError::redirected();
      throw;
    }
  }();
  // A line that is no JSON object is passed over; a reply made only of such lines is not one of this server's.
  bool readable = false;
  bool unreadable = false;
  SSE::forEachLine(body, [&](std::string_view line) {
    if (auto event = OllamaProvider::event(line)) {
      readable = true;
      onEvent(*event);
    } else if (!readable) {
      // A JSON object without an event, such as a closing line with no text, still proves that the
      // server speaks the expected format. Once one line has done so, later lines are no longer
      // parsed a second time.
      if (parseObject(line)) readable = true;
      else if (!Text::trimWhitespaceAndNewlines(line).empty()) unreadable = true;
    }
  });
  // Judged only at the end, since one readable line anywhere excuses the stray ones. A body that
  // is empty or all blank sets neither flag and ends normally without events.
  if (unreadable && !readable) throw ProviderError::invalidResponse();
}

void OllamaProvider::stream(const ChatRequest& request, const TextSink& onText, std::stop_token stop) const {
  streamEvents(
      request,
      [&](const StreamEvent& event) {
        if (event.kind == StreamEvent::Kind::text) onText(event.value);
      },
      std::move(stop));
}

// `model` serves only to name the model in errors. Apart from a stop, a refused connection and a
// redirect, a failed request or unusable reply becomes cannotConfirm, so doubt counts against the
// model.
JsonValue OllamaProvider::json(const std::string& url, const std::optional<nlohmann::json>& body, const std::string& model,
                          std::stop_token stop) const {
  HttpResponse response;
  try {
    response = HttpStream::fetch(localSession_, jsonRequest(url, body, kCheckTimeout), std::move(stop));
  } catch (const HttpError& error) {
    // A refused connection is a server that is not running, which says nothing about the model; other
    // failures leave the question open.
    if (error.kind() == HttpError::Case::cancelled || error.kind() == HttpError::Case::cannotConnect) throw;
    throw PrivateModeError::cannotConfirm(model);
  }
  // Tested before the general status check, which would otherwise report a redirect as
  // cannotConfirm.
  if (isRedirect(response.status)) throw PrivateModeError::redirected();
  if (response.status != 200) throw PrivateModeError::cannotConfirm(model);
  auto object = parseObject(response.body);
  if (!object) throw PrivateModeError::cannotConfirm(model);
  return std::move(*object);
}

// Asks two questions, the model list and then the model's details, and either answer can refuse.
// The only way to return normally is a non-empty format text in the details; the other paths
// throw.
void OllamaProvider::verifyPrivate(const std::string& model, std::stop_token stop) const {
  const std::string pinned = LocalEndpoint::pin(baseURL_, *resolver_);

  const nlohmann::json tags = json(endpoint(pinned, "api/tags"), std::nullopt, model, stop);
  const nlohmann::json* models = modelsArray(tags);
  const nlohmann::json* entry = nullptr;
  if (models) {
    for (const nlohmann::json& candidate : *models) {
      const std::string* name = textAt(candidate, "name");
      const std::string* tag = textAt(candidate, "model");
      // The whole text must match, tag included: "qwen3" does not find an entry "qwen3:8b".
      if ((name && *name == model) || (tag && *tag == model)) {
        entry = &candidate;
        break;
      }
    }
  }
  if (entry == nullptr) throw PrivateModeError::cannotConfirm(model);
  if (reportsRemote(*entry)) throw PrivateModeError::modelNotLocal(model);
  const auto size = entry->find("size");
  const auto bytes = size != entry->end() ? wholeNumber(*size) : std::nullopt;
  // A missing or non-numeric size is treated like one that is too small: 999,999 bytes is refused,
  // 1,000,000 goes on to the details.
  if (!bytes || *bytes < 1'000'000) throw PrivateModeError::cannotConfirm(model);

  const nlohmann::json show = json(endpoint(pinned, "api/show"), nlohmann::json{{"model", model}}, model, stop);
  if (reportsRemote(show)) throw PrivateModeError::modelNotLocal(model);
  const auto details = show.find("details");
  if (details != show.end()) {
    if (const std::string* format = textAt(*details, "format"); format && !format->empty()) return;
  }
  throw PrivateModeError::cannotConfirm(model);
}

// Entries without a name text are skipped and repeated names are kept. The order is by bytes, so
// capitals come before small letters.
std::vector<std::string> OllamaProvider::parseModelNames(std::string_view body) {
  const auto reply = parseObject(body);
  const nlohmann::json* models = reply ? modelsArray(*reply) : nullptr;
  if (models == nullptr) throw ProviderError::invalidResponse();
  std::vector<std::string> names;
  for (const nlohmann::json& entry : *models)
    if (const std::string* name = textAt(entry, "name")) names.push_back(*name);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> OllamaProvider::capabilities(const nlohmann::json& reply) {
  if (!reply.is_object()) return {};
  const auto list = reply.find("capabilities");
  if (list == reply.end() || !list->is_array()) return {};
  std::vector<std::string> texts;
  for (const nlohmann::json& item : *list) {
    // One item that is not text discards the texts already collected, so a partly understood list
    // is never returned.
    if (!item.is_string()) return {};
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

// Empty texts count as absent. "details" may be of any type, since textAt gives null for a value
// that is not an object.
bool OllamaProvider::reportsRemote(const nlohmann::json& object) {
  const auto names = [](const nlohmann::json& value) {
    const std::string* host = textAt(value, "remote_host");
    const std::string* model = textAt(value, "remote_model");
    return (host && !host->empty()) || (model && !model->empty());
  };
  if (names(object)) return true;
  // Also read inside "details", where some server versions put the same fields.
  if (!object.is_object()) return false;
  const auto details = object.find("details");
  return details != object.end() && names(*details);
}

std::vector<std::string> OllamaProvider::installedModels(std::string_view baseURL, const HostResolver& resolver,
                                                         std::stop_token stop) {
  const std::string pinned = LocalEndpoint::pin(baseURL, resolver);
  const HttpResponse response = HttpStream::fetch(
      LocalEndpoint::makeSession(kListTimeout), jsonRequest(endpoint(pinned, "api/tags"), std::nullopt, kListTimeout),
      std::move(stop));
  if (isRedirect(response.status)) throw PrivateModeError::redirected();
  if (response.status != 200) throw ProviderError::invalidResponse();
  return parseModelNames(response.body);
}

std::map<std::string, std::string> OllamaProvider::installedModelSizes(std::string_view baseURL,
                                                                       const HostResolver& resolver,
                                                                       std::stop_token stop) {
  return installedListing(baseURL, resolver, std::move(stop)).sizes;
}

OllamaProvider::Listing OllamaProvider::installedListing(std::string_view baseURL, const HostResolver& resolver,
                                                         std::stop_token stop) {
  const std::string pinned = LocalEndpoint::pin(baseURL, resolver);
  const HttpResponse response = HttpStream::fetch(
      LocalEndpoint::makeSession(kListTimeout), jsonRequest(endpoint(pinned, "api/tags"), std::nullopt, kListTimeout),
      std::move(stop));
  if (response.status != 200) throw ProviderError::invalidResponse();
  return parseListing(response.body);
}

// Parses with exceptions on, unlike parseObject, so a body that is not JSON throws, while valid
// JSON without a usable "models" array gives an empty listing.
OllamaProvider::Listing OllamaProvider::parseListing(std::string_view body) {
  const nlohmann::json reply = nlohmann::json::parse(body);
  Listing listing;
  const nlohmann::json* models = modelsArray(reply);
  if (models == nullptr) return listing;
  // The name is placed in a set before the details are looked at, so an entry without them still
  // counts as read. A name listed twice can end up in both sets, which placesOf settles, and its
  // last size text wins.
  for (const nlohmann::json& entry : *models) {
    const std::string* name = textAt(entry, "name");
    if (name == nullptr) continue;
    (reportsRemote(entry) ? listing.remote : listing.local).insert(*name);
    const auto details = entry.find("details");
    if (details == entry.end()) continue;
    if (const std::string* size = textAt(*details, "parameter_size")) listing.sizes[*name] = *size;
  }
  return listing;
}

// One model's failure must not cost the others their answers, so errors are caught inside the loop
// and the next name is tried.
OllamaProvider::ModelShows OllamaProvider::showsOf(const std::vector<std::string>& names,
                                                  std::string_view baseURL, const HostResolver& resolver,
                                                  std::stop_token stop) {
  ModelShows known;
  std::string pinned;
  try {
    pinned = LocalEndpoint::pin(baseURL, resolver);
  } catch (const PrivateModeError&) {
    return known;
  }
  const HttpSession session = LocalEndpoint::makeSession(kShowTimeout);
  for (const std::string& name : names) {
    // A stop during a request surfaces as an exception that the loop swallows; this check is what
    // then ends the asking.
    if (stop.stop_requested()) break;
    try {
      const HttpResponse response = HttpStream::fetch(
          session, jsonRequest(endpoint(pinned, "api/show"), nlohmann::json{{"model", name}}, kShowTimeout), stop);
      if (response.status != 200) continue;
      const auto reply = parseObject(response.body);
      if (!reply) continue;
      (reportsRemote(*reply) ? known.remote : known.local).insert(name);
      // An empty list is left out on purpose: ModelChoice::chatModels keeps a model it has no
      // entry for, but would hide one whose stored list lacks "completion".
      if (auto list = capabilities(*reply); !list.empty()) known.capabilities[name] = std::move(list);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      continue;
    }
  }
  return known;
}

// The remote set must be complete before the local one is filled. If the list has a name as local
// and the details have it as remote, the name is already in `remote` when the loop reaches it and
// stays out of `local`.
OllamaProvider::Places OllamaProvider::placesOf(const Listing& listing, const ModelShows& shows) {
  Places places;
  places.remote = listing.remote;
  places.remote.insert(shows.remote.begin(), shows.remote.end());
  // A name listed twice, or said to be elsewhere by one answer and here by the other, is elsewhere.
  for (const auto* read : {&listing.local, &shows.local})
    for (const std::string& name : *read)
      if (!places.remote.contains(name)) places.local.insert(name);
  return places;
}

// The word must match exactly, while the name filter ignores case and wins even when the server
// lists "thinking" for such a model.
std::set<std::string> OllamaProvider::thinkingAmong(const CapabilityMap& known) {
  std::set<std::string> capable;
  for (const auto& [name, list] : known)
    if (!namesAnEmbedder(name) && std::find(list.begin(), list.end(), "thinking") != list.end()) capable.insert(name);
  return capable;
}

}  // namespace sundrelane
