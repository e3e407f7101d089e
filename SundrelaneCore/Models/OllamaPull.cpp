// Model downloads of the local model server client.
#include <algorithm>

#include "Models/LocalEndpoint.hpp"
#include "Models/ModelAdvisor.hpp"
#include "Models/OllamaProvider.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "Models/SSE.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/HttpStream.hpp"
#include "Platform/HttpUrl.hpp"

namespace sundrelane {

namespace {

// A download of tens of gigabytes may take hours; the server may also think for a while between lines.
constexpr std::chrono::seconds kPullTimeout{21600};

}  // namespace

void OllamaProvider::pull(const std::string& name, std::string_view baseURL, const HostResolver& resolver,
                          const std::function<void(const PullProgress&)>& onProgress, std::stop_token stop) {
  if (!ModelAdvisor::isValidModelName(name)) throw ProviderError::invalidResponse();
  // The URL is built from what pin() returned, not from baseURL, so the address that was checked
  // is the one the request goes to.
  const std::string pinned = LocalEndpoint::pin(baseURL, resolver);
  const auto url = HttpUrl::appendingPath(pinned, "api/pull");
  if (!url) throw HttpError(HttpError::Case::badURL);

  HttpRequest request;
  request.method = "POST";
  request.url = *url;
  request.headers.push_back({"Content-Type", "application/json"});
  // With its default handler dump() throws on text that is not UTF-8; replace puts U+FFFD there
  // instead.
  request.body = nlohmann::json{{"model", name}, {"stream", true}}.dump(-1, ' ', false,
                                                                        nlohmann::json::error_handler_t::replace);
  request.timeout = kPullTimeout;

  HttpStream body(LocalEndpoint::makeSession(kPullTimeout), request, std::move(stop));
  const int status = body.status();
  // Has to come before the next test, which would report a redirect as a plain bad status.
  if (status >= 300 && status <= 399) throw PrivateModeError::redirected();
  if (status != 200) throw ProviderError::badStatus(status, "");
  SSE::forEachLine(body, [&](std::string_view line) {
    if (auto progress = parsePullLine(line)) onProgress(*progress);
  });
}

std::optional<PullProgress> OllamaProvider::parsePullLine(std::string_view line) {
  // The false turns parse exceptions off: a broken line gives a discarded value and is skipped,
  // and the download goes on.
  const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
  if (object.is_discarded() || !object.is_object()) return std::nullopt;
  // Looked at before the status, so a line with both gives the error, as progress text without a
  // fraction and not as an exception.
  if (const auto error = object.find("error"); error != object.end() && error->is_string())
    return PullProgress{"Error: " + error->get<std::string>(), std::nullopt};
  const auto status = object.find("status");
  if (status == object.end() || !status->is_string()) return std::nullopt;

  const auto number = [&](const char* key) -> std::optional<double> {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
  };
  const std::optional<double> total = number("total");
  const double completed = number("completed").value_or(0.0);
  std::optional<double> fraction;
  // A total that is 0 or missing leaves the fraction empty, which also avoids dividing by zero.
  // With a total of 2000, completed 500 gives 0.25, a missing completed gives 0.0, and 2100 is
  // capped at 1.0.
  if (total && *total > 0) fraction = std::min(completed / *total, 1.0);
  return PullProgress{status->get<std::string>(), fraction};
}

}  // namespace sundrelane
