#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace sundrelane {

// Settings shared by the requests sent with it, in the manner of a URL session. A plain value: each
// request is its own transfer, and nothing (cookies, cache, connections) is kept between requests.
struct HttpSession {
  // Idle time-out for requests that set none: the transfer fails when no byte moves for this long
  // (libcurl's low-speed limit of 1 byte per this many seconds, and the transfer's own clock of the last
  // byte moved). Also the limit for connecting. Zero means none.
  std::chrono::seconds requestTimeout{60};
  // Limit on a whole transfer; zero means none.
  std::chrono::seconds resourceTimeout{0};
  // Off: a 3xx reply is the final reply and reaches the caller with its status.
  bool followRedirects = false;
  long maxRedirects = 10;
  // Off: no proxy is used, whatever the environment says.
  bool useProxy = true;
  // On: the server may compress the body (gzip and the other encodings libcurl knows), and the reader gets
  // it decoded; a request's maxBodyBytes then counts decoded bytes, so a small compressed body cannot
  // grow past it.
  bool decodeContent = false;
  // Certificate authorities (PEM) trusted in place of the system's; for tests against a loopback server
  // with a throwaway authority. Certificates are checked either way.
  std::optional<std::string> trustedCertificates;

  bool operator==(const HttpSession&) const = default;
};

}  // namespace sundrelane
