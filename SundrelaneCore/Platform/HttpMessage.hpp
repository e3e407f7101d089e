#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sundrelane {

struct HttpHeader {
  std::string name;
  std::string value;
  bool operator==(const HttpHeader&) const = default;
};

// The value of the first header named `name`, compared without regard to ASCII case; nothing when absent.
std::optional<std::string> findHeader(const std::vector<HttpHeader>& headers, std::string_view name);

// One HTTP request. Its settings add to those of the HttpSession it is sent with.
struct HttpRequest {
  std::string method = "GET";
  std::string url;  // absolute http or https URL
  // Sent as given, in order. libcurl's own defaults for "Expect" and, when a body has no "Content-Type"
  // here, for "Content-Type" are suppressed.
  std::vector<HttpHeader> headers;
  std::optional<std::string> body;
  // Idle time-out of this request (no byte sent or received for this long); overrides the session's.
  // Zero means none.
  std::optional<std::chrono::seconds> timeout;
  // A numeric address to connect to in place of resolving the URL's host. The Host header and the TLS
  // name check still use the URL's host.
  std::optional<std::string> connectAddress;
  // The largest body the caller accepts, in bytes; a longer one fails with HttpError::Case::tooLarge.
  std::optional<std::size_t> maxBodyBytes;

  bool operator==(const HttpRequest&) const = default;
};

// A whole reply, as HttpStream::fetch returns it.
struct HttpResponse {
  int status = 0;
  std::vector<HttpHeader> headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const { return findHeader(headers, name); }
  bool operator==(const HttpResponse&) const = default;
};

}  // namespace sundrelane
