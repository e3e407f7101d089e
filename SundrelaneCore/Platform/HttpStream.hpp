#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/HttpMessage.hpp"
#include "Platform/HttpSession.hpp"

namespace sundrelane {

// One HTTP transfer on libcurl, run on the calling thread: the only code of the program that talks HTTP.
//
// Construction sends the request and waits for the head of the final reply, so the status and headers can
// be checked before any of the body is read; read() then hands out the body in pieces as they arrive.
//
// - Certificates are always checked; only http and https are spoken; nothing is logged; no cookies are kept.
// - Time-outs: the request's (or else the session's) idle time-out, also used as the connect limit, and the
//   session's whole-transfer limit.
// - Cancellation: a stop request on the token ends a waiting construction or read() at once (the transfer
//   is woken, and libcurl's progress callback also checks the token) with HttpError::Case::cancelled;
//   no piece is handed out after the stop.
// - The network gate: a request that may leave the machine asks NetworkGate::shared() for a pass before
//   anything is sent (NetworkBlockedError when the gate blocks), and the transfer ends with
//   NetworkBlockedError as soon as the gate closes. A request counts as local only when the URL's host is a
//   numeric loopback address, no proxy may be used, redirects are not followed and any connectAddress is
//   loopback too. A host name always counts as outside, even "localhost" or a name whose connectAddress is
//   loopback: the gate judges the host that was asked for, never what a resolver made of it.
//
// Thread rule: one thread at a time per stream; it may move between threads. Destroying the stream ends the
// transfer.
class HttpStream {
 public:
  // Sends `request` through `session` and waits for the final reply's head.
  // Throws std::invalid_argument for a method or header name that is not a token, a header value with a
  // line break or NUL, or a connectAddress that is not numeric (the message never holds a header value);
  // HttpError (badURL, cancelled, timedOut, cannotConnect, tooManyRedirects, transport); NetworkBlockedError.
  HttpStream(const HttpSession& session, const HttpRequest& request, std::stop_token stop = {});
  ~HttpStream();
  HttpStream(HttpStream&&) noexcept;
  HttpStream& operator=(HttpStream&&) noexcept;
  HttpStream(const HttpStream&) = delete;
  HttpStream& operator=(const HttpStream&) = delete;

  int status() const noexcept;
  // The final reply's headers in arrival order.
  const std::vector<HttpHeader>& headers() const noexcept;
  std::optional<std::string> header(std::string_view name) const;

  // The next piece of the body (never empty), waiting for it; nothing once the body has ended.
  // Throws HttpError (cancelled, timedOut, tooLarge, transport: a connection closed before the body was
  // complete, say) or NetworkBlockedError. Pieces handed out before an error stay valid.
  std::optional<std::string> read();

  // The rest of the body. Throws as read().
  std::string readAll();

  // Sends `request` and returns the whole reply. Throws as the constructor and read().
  static HttpResponse fetch(const HttpSession& session, const HttpRequest& request, std::stop_token stop = {});

 private:
  struct Transfer;
  std::unique_ptr<Transfer> transfer_;
};

}  // namespace sundrelane
