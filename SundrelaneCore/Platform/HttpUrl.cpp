#include "Platform/HttpUrl.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace sundrelane::HttpUrl {

namespace {

struct UrlFree {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;

std::optional<std::string> getPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

// Parses an absolute http or https URL with a host; nothing otherwise.
UrlHandle parse(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return nullptr;
  UrlHandle url(curl_url());
  if (!url) return nullptr;
  const std::string copy(text);
  if (curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return nullptr;
  const auto scheme = getPart(url.get(), CURLUPART_SCHEME);
  if (!scheme || (*scheme != "http" && *scheme != "https")) return nullptr;
  // libcurl also takes "http:/host" and "http:host"; an absolute URL has exactly "//" before its host.
  const std::string_view afterScheme = text.substr(std::min(text.size(), scheme->size()));
  if (!afterScheme.starts_with("://") || afterScheme.substr(3).starts_with('/')) return nullptr;
  const auto hostPart = getPart(url.get(), CURLUPART_HOST);
  if (!hostPart || hostPart->empty()) return nullptr;
  return url;
}

}  // namespace

bool isValid(std::string_view url) { return parse(url) != nullptr; }

std::optional<std::string> host(std::string_view text) {
  const UrlHandle url = parse(text);
  if (!url) return std::nullopt;
  auto name = getPart(url.get(), CURLUPART_HOST);
  // libcurl keeps an IPv6 zone apart; put it back so that "[fe80::1%eth0]" is not read as "[fe80::1]".
  if (name && name->size() > 2 && name->front() == '[') {
    if (const auto zone = getPart(url.get(), CURLUPART_ZONEID); zone && !zone->empty())
      name->insert(name->size() - 1, "%" + *zone);
  }
  return name;
}

std::optional<int> port(std::string_view text) {
  const UrlHandle url = parse(text);
  if (!url) return std::nullopt;
  const auto value = getPart(url.get(), CURLUPART_PORT);
  if (!value) return std::nullopt;
  try {
    return std::stoi(*value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> withHost(std::string_view text, std::string_view newHost) {
  const UrlHandle url = parse(text);
  if (!url || newHost.empty() || newHost.find('\0') != std::string_view::npos) return std::nullopt;
  // An IPv6 zone, written inside the brackets as `host` gives it, goes to libcurl apart from the address.
  std::string hostText(newHost);
  std::string zone;
  if (const std::size_t percent = hostText.find('%');
      hostText.starts_with('[') && hostText.ends_with(']') && percent != std::string::npos) {
    zone = hostText.substr(percent + 1, hostText.size() - percent - 2);
    hostText.erase(percent, hostText.size() - 1 - percent);
    if (zone.empty()) return std::nullopt;
  }
  // The host first: setting it drops the zone.
  if (curl_url_set(url.get(), CURLUPART_HOST, hostText.c_str(), 0) != CURLUE_OK) return std::nullopt;
  if (curl_url_set(url.get(), CURLUPART_ZONEID, zone.empty() ? nullptr : zone.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  return getPart(url.get(), CURLUPART_URL);
}

std::optional<std::string> appendingPath(std::string_view text, std::string_view component) {
  const UrlHandle url = parse(text);
  if (!url || component.find('\0') != std::string_view::npos) return std::nullopt;
  std::string path = getPart(url.get(), CURLUPART_PATH).value_or("/");
  if (path.empty() || path.back() != '/') path += '/';
  while (!component.empty() && component.front() == '/') component.remove_prefix(1);
  path += component;
  if (curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK) return std::nullopt;
  return getPart(url.get(), CURLUPART_URL);
}

std::optional<std::string> resolving(std::string_view base, std::string_view reference) {
  const UrlHandle url = parse(base);
  if (!url || reference.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string copy(reference);
  // With a base already set, libcurl reads a relative reference against it.
  if (curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
  auto resolved = getPart(url.get(), CURLUPART_URL);
  if (!resolved || !isValid(*resolved)) return std::nullopt;
  return resolved;
}

bool hasUserInfo(std::string_view text) {
  const UrlHandle url = parse(text);
  return url && (getPart(url.get(), CURLUPART_USER) || getPart(url.get(), CURLUPART_PASSWORD));
}

}  // namespace sundrelane::HttpUrl
