/*
 * Rewrites a server URL so that its host is a numeric loopback address, and builds the session to
 * use with it. pin takes the host out of the URL, checks it directly or through the resolver,
 * chooses one address and puts that back. A later connection then needs no second name lookup,
 * which could give a different answer.
 */
#include "Models/LocalEndpoint.hpp"

#include <algorithm>
#include <vector>

#include "Models/PrivateModeError.hpp"
#include "Platform/HttpUrl.hpp"
#include "Platform/IPAddress.hpp"

namespace sundrelane::LocalEndpoint {

bool isLoopback(std::string_view address) noexcept { return IPAddress::isLoopback(address); }

std::string pin(std::string_view url, const HostResolver& resolver) {
  const auto host = HttpUrl::host(url);
  if (!host || host->empty()) throw PrivateModeError::notLoopback("unknown");

  std::string_view bare = *host;
  while (!bare.empty() && bare.front() == '[') bare.remove_prefix(1);
  while (!bare.empty() && bare.back() == ']') bare.remove_suffix(1);

  std::vector<std::string> candidates;
  if (IPAddress::isNumeric(bare)) {
    if (!IPAddress::isLoopback(bare)) throw PrivateModeError::notLoopback(*host);
    candidates.emplace_back(bare);
  } else {
    candidates = resolver.addresses(bare);
    if (candidates.empty()) throw PrivateModeError::resolvesElsewhere(*host);
    for (const std::string& address : candidates)
      if (!IPAddress::isLoopback(address)) throw PrivateModeError::resolvesElsewhere(*host);
  }

  const auto ipv4 = std::find_if(candidates.begin(), candidates.end(), [](const std::string& address) {
    return address.find('.') != std::string::npos && address.find(':') == std::string::npos;
  });
  // The list is not empty here: one branch adds an address, the other throws on none.
  const std::string& chosen = ipv4 != candidates.end() ? *ipv4 : candidates.front();
  const std::string newHost = chosen.find(':') != std::string::npos ? "[" + chosen + "]" : chosen;
  if (newHost == *host) return std::string(url);

  auto rebuilt = HttpUrl::withHost(url, newHost);
  if (!rebuilt) throw PrivateModeError::notLoopback(*host);
  return std::move(*rebuilt);
}

HttpSession makeSession(std::chrono::seconds timeout) {
  HttpSession session;
  session.requestTimeout = timeout;
  session.resourceTimeout = timeout * 3;
  session.followRedirects = false;
  session.useProxy = false;
  return session;
}

}  // namespace sundrelane::LocalEndpoint
