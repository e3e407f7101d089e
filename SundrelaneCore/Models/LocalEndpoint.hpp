#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "Platform/HostResolver.hpp"
#include "Platform/HttpSession.hpp"

// Keeping a local model server on this machine: the loopback test, the pinning of a server URL to a
// loopback address, and the isolated session for talking to it. Pure functions but for pin's name lookup;
// any thread.
namespace sundrelane::LocalEndpoint {

// Whether a numeric address is a loopback address (IPv4 127.x.x.x, ::1, or IPv4-mapped 127.x.x.x).
// A host name, an address with a zone suffix or an empty text is not.
bool isLoopback(std::string_view address) noexcept;

// `url` with its host replaced by a loopback address it stands for, so that the request cannot quietly
// go elsewhere. A numeric host must itself be loopback; a name must resolve (through `resolver`) to at
// least one address, every one of them loopback. The first IPv4 address is chosen, else the first one;
// an IPv6 address is written in brackets. A URL whose host already is the chosen address comes back
// unchanged. Only the name lookup touches the network.
// Throws PrivateModeError: notLoopback(host) for a numeric host outside this machine, for no host (host
// "unknown") and for a URL that cannot be rebuilt; resolvesElsewhere(host) for a name without addresses or
// with any address outside. `host` is the URL's host as written.
std::string pin(std::string_view url, const HostResolver& resolver);

// The session for a local server: no proxy, no redirects followed (a 3xx reaches the caller), no cookies or
// cache; idle time-out `timeout` and whole-transfer limit three times that.
HttpSession makeSession(std::chrono::seconds timeout);

}  // namespace sundrelane::LocalEndpoint
