/*
 * Runs one HTTP transfer on a libcurl multi handle, driven by the caller's own thread. The
 * constructor checks the request, sets up a Transfer and pumps it until the final head is in; each
 * read() then pumps until body bytes wait in the buffer or the transfer has ended. libcurl's
 * callbacks fill the head, the buffer and the activity clock that pump() judges. They cannot
 * throw, so they record a reason in abort and make libcurl stop, and fail() later turns that
 * reason or libcurl's result into an exception. Stop requests and the network gate are checked in
 * every round.
 */
#include "Platform/HttpStream.hpp"

#include <curl/curl.h>

#include <chrono>
#include <stdexcept>
#include <utility>

#include "Platform/NetworkBlockedError.hpp"
#include "Platform/NetworkGate.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/HttpUrl.hpp"
#include "Platform/IPAddress.hpp"

namespace sundrelane {

namespace {

// How long one wait for the sockets may last. A stop request or a closing gate wakes the wait at once;
// this only bounds how stale the other checks can get.
constexpr int kPollMilliseconds = 100;

// The static runs curl_global_init once even when threads race here, and keeps its result, so a
// failed start throws again on every later call.
void initialiseLibcurlOnce() {
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialised != CURLE_OK) throw HttpError(HttpError::Case::transport, curl_easy_strerror(initialised));
}

bool isTokenCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Method and header names are written into the request as they are, so an empty one or one with a
// space, colon or line break must not pass.
bool isToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!isTokenCharacter(c)) return false;
  return true;
}

bool isSafeHeaderValue(std::string_view value) {
  // The length 3 is given because the literal holds a NUL, at which a plain C string would end,
  // leaving NUL out of the search.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// A bracketed host "[x]" becomes "x"; anything without both brackets comes back unchanged. The
// result points into the caller's text.
std::string_view withoutBrackets(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

// Strips line ends at the back only, so the bare "\r\n" that closes a head becomes empty, which
// onHeader relies on.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// Whether the transfer provably stays on this machine; see the class comment.
bool staysOnThisMachine(const HttpSession& session, const HttpRequest& request, std::string_view host) {
  // A proxy or a followed redirect could take the transfer to another host, so either setting
  // rules this out even for a loopback URL.
  if (session.useProxy || session.followRedirects) return false;
  if (!IPAddress::isLoopback(withoutBrackets(host))) return false;
  // connectAddress replaces the URL's host as the place connected to, so it must be loopback too.
  return !request.connectAddress || IPAddress::isLoopback(*request.connectAddress);
}

// Expects a failed code. Failures that the callbacks caused should not get here, as libcurl
// reports them only as generic write or callback errors; fail() looks at abort first.
HttpError errorFor(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return HttpError(HttpError::Case::timedOut);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return HttpError(HttpError::Case::cannotConnect);
    case CURLE_TOO_MANY_REDIRECTS: return HttpError(HttpError::Case::tooManyRedirects);
    case CURLE_URL_MALFORMAT: return HttpError(HttpError::Case::badURL);
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR: return HttpError(HttpError::Case::connectionLost);
    default: return HttpError(HttpError::Case::transport, curl_easy_strerror(code));
  }
}

}  // namespace

// Everything one transfer owns. libcurl holds its address as callback data, so it must stay in one
// place: it lives on the heap, cannot be copied, and moving an HttpStream moves only the pointer.
struct HttpStream::Transfer {
  struct Wake {
    CURLM* multi;
    void operator()() const noexcept { curl_multi_wakeup(multi); }
  };
  // The reason this side ended the transfer, as opposed to result, which is libcurl's own verdict.
  enum class Abort { none, cancelled, blocked, tooLarge, idle };
  using Clock = std::chrono::steady_clock;

  HttpRequest request;  // owns the body and URL texts that libcurl points at
  std::stop_token stop;
  bool followRedirects = false;
  // libcurl's low-speed limit averages over several seconds, so a reply that stalls after a burst would
  // get more than its idle time; the transfer keeps its own clock of the last byte moved as well.
  std::chrono::seconds idleTimeout{0};
  Clock::time_point lastActivity = Clock::now();
  curl_off_t downloaded = 0;
  curl_off_t uploaded = 0;

  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headerList = nullptr;
  curl_slist* connectTo = nullptr;
  // True once easy has been added to multi; the destructor must detach it only then.
  bool attached = false;
  // Both are let go before the handles, so neither wakes a freed handle.
  std::unique_ptr<NetworkGate::Pass> pass;
  std::optional<std::stop_callback<Wake>> stopWake;

  // Set once, for the final reply. From then on status and headers stay fixed, and later header
  // lines are ignored.
  bool headReady = false;
  int status = 0;
  std::vector<HttpHeader> headers;
  std::string buffer;
  // Counts all body bytes so far, including those read() has already taken out of buffer, so the
  // size limit covers the whole body.
  std::size_t received = 0;
  bool finished = false;
  CURLcode result = CURLE_OK;
  Abort abort = Abort::none;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Also cleans up a half-built transfer when the constructor throws, hence the null checks. The
  // lists go last because libcurl does not copy them and the easy handle points at them until it
  // is cleaned up.
  ~Transfer() {
    stopWake.reset();
    pass.reset();
    if (attached) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    curl_slist_free_all(headerList);
    curl_slist_free_all(connectTo);
  }

  template <typename Value>
  void set(CURLoption option, Value value) {
    // curl_easy_setopt is variadic and converts nothing, so value must already have the type the
    // option reads; this is why callers write 1L or cast to long or curl_off_t.
    if (curl_easy_setopt(easy, option, value) != CURLE_OK)
      throw HttpError(HttpError::Case::transport, "the HTTP library refused a setting");
  }

  void append(curl_slist*& list, const std::string& line) {
    // On failure curl_slist_append returns null and leaves the old list alone, so list is replaced
    // only on success and the destructor can still free it.
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown == nullptr) throw std::bad_alloc();
    list = grown;
  }

  bool stopped() const noexcept { return abort == Abort::cancelled || stop.stop_requested(); }
  bool revoked() const noexcept { return abort == Abort::blocked || (pass && pass->revoked()); }

  // Records why the transfer must end now, if it must; for libcurl's callbacks, which cannot throw.
  bool mustEnd() noexcept {
    // A stop request wins over a closed gate, the same order as in checkStopAndGate().
    if (stop.stop_requested()) abort = Abort::cancelled;
    else if (pass && pass->revoked()) abort = Abort::blocked;
    else return false;
    return true;
  }

  void checkStopAndGate() const {
    if (stopped()) throw HttpError(HttpError::Case::cancelled);
    if (revoked()) throw NetworkBlockedError();
  }

  // Goes from the most specific reason to the least: stop or gate, then the recorded abort, then
  // libcurl's code. Call it only once abort or a failed result is set.
  [[noreturn]] void fail() const {
    checkStopAndGate();
    if (abort == Abort::tooLarge) throw HttpError(HttpError::Case::tooLarge);
    if (abort == Abort::idle) throw HttpError(HttpError::Case::timedOut);
    throw errorFor(result);
  }

  // Runs the transfer until the final head has arrived (or, with `forBody`, until a piece of the body is
  // waiting) or the transfer has ended.
  void pump(bool forBody) {
    // A finished transfer counts as ready even without a head or body bytes, so callers must check
    // which of them they got.
    const auto ready = [&] { return finished || (forBody ? !buffer.empty() : headReady); };
    for (;;) {
      checkStopAndGate();
      if (abort == Abort::idle) fail();  // a timed-out transfer stays timed out
      if (ready()) return;
      int running = 0;
      if (const CURLMcode code = curl_multi_perform(multi, &running); code != CURLM_OK)
        throw HttpError(HttpError::Case::transport, curl_multi_strerror(code));
      int queued = 0;
      // The multi handle carries just one easy handle, so a DONE message can only be about this
      // transfer.
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
          finished = true;
          result = message->data.result;
        }
      }
      if (ready()) return;
      // Judged right after libcurl has taken in whatever had arrived, so time the caller spent away from
      // the stream does not count as the server's silence.
      if (idleTimeout.count() > 0 && Clock::now() - lastActivity >= idleTimeout) {
        abort = Abort::idle;
        throw HttpError(HttpError::Case::timedOut);
      }
      if (const CURLMcode code = curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr); code != CURLM_OK)
        throw HttpError(HttpError::Case::transport, curl_multi_strerror(code));
    }
  }

  // libcurl passes one whole header line per call and takes any return other than length as an
  // error, so lines that are skipped still return length.
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    self.lastActivity = Clock::now();
    if (self.headReady) return length;  // trailers
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {  // a new reply begins (after 1xx or a followed redirect)
      self.headers.clear();
      return length;
    }
    const std::string_view content = trimmed(line);
    if (content.empty()) {  // end of this reply's head
      long code = 0;
      curl_easy_getinfo(self.easy, CURLINFO_RESPONSE_CODE, &code);
      const bool informational = code < 200;
      // With redirects on, a 302 with Location is passed over and its headers are cleared when the
      // next status line comes; a 302 without Location has nowhere to go and is final.
      const bool willFollow = self.followRedirects && code >= 300 && code < 400 &&
                              findHeader(self.headers, "Location").has_value();
      if (!informational && !willFollow) {
        self.status = static_cast<int>(code);
        self.headReady = true;
      }
      return length;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !self.headers.empty()) {  // folded line
      // "X: a" followed by "  b" is stored as the single value "a b".
      self.headers.back().value += ' ';
      self.headers.back().value += content;
      return length;
    }
    // Splits at the first colon, so "A: b:c" gives the name "A" and the value "b:c"; a line
    // without a colon is dropped.
    const std::size_t colon = content.find(':');
    if (colon == std::string_view::npos) return length;
    self.headers.push_back({std::string(trimmed(content.substr(0, colon))), std::string(trimmed(content.substr(colon + 1)))});
    return length;
  }

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    // Returning 0 for a non-empty piece makes libcurl end the transfer; abort keeps the true
    // reason.
    if (self.mustEnd()) return 0;
    // Body bytes mean the head is over, so if onHeader has not marked it ready, the status is
    // taken from libcurl here.
    if (!self.headReady) {
      long code = 0;
      curl_easy_getinfo(self.easy, CURLINFO_RESPONSE_CODE, &code);
      self.status = static_cast<int>(code);
      self.headReady = true;
    }
    // received never passes the limit, so the subtraction cannot wrap. With a limit of 10 and 8
    // received, a piece of 3 is over the 2 left and is refused whole, while a piece of 2 still
    // fits.
    if (self.request.maxBodyBytes && length > *self.request.maxBodyBytes - self.received) {
      self.abort = Abort::tooLarge;
      return 0;
    }
    self.received += length;
    self.buffer.append(data, length);
    self.lastActivity = Clock::now();
    return length;
  }

  static int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& self = *static_cast<Transfer*>(user);
    // libcurl also calls this when nothing has moved, so only a changed count renews the clock.
    // Sent bytes count too, which keeps a long upload from looking idle.
    if (downloaded != self.downloaded || uploaded != self.uploaded) {
      self.downloaded = downloaded;
      self.uploaded = uploaded;
      self.lastActivity = Clock::now();
    }
    return self.mustEnd() ? 1 : 0;
  }

  // Needs easy and request to be set already, and request must not change afterwards: libcurl
  // keeps a pointer to the body instead of copying it.
  void configure(const HttpSession& session) {
    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_FOLLOWLOCATION, session.followRedirects ? 1L : 0L);
    set(CURLOPT_MAXREDIRS, session.maxRedirects);
    if (!session.useProxy) set(CURLOPT_PROXY, "");
    if (session.decodeContent) set(CURLOPT_ACCEPT_ENCODING, "");
    if (session.trustedCertificates) {
      // CURL_BLOB_COPY makes libcurl keep its own copy, so the session need not outlive the
      // constructor call.
      curl_blob authorities{const_cast<char*>(session.trustedCertificates->data()), session.trustedCertificates->size(), CURL_BLOB_COPY};
      set(CURLOPT_CAINFO_BLOB, &authorities);
    }

    const auto idle = request.timeout.value_or(session.requestTimeout);
    idleTimeout = idle;
    if (idle.count() > 0) {
      set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(idle.count()));
      set(CURLOPT_LOW_SPEED_LIMIT, 1L);
      set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(idle.count()));
    }
    if (session.resourceTimeout.count() > 0) set(CURLOPT_TIMEOUT, static_cast<long>(session.resourceTimeout.count()));

    set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    set(CURLOPT_XFERINFODATA, this);
    set(CURLOPT_NOPROGRESS, 0L);

    const std::string& method = request.method;
    if (request.body) {
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
      set(CURLOPT_POSTFIELDS, request.body->data());
      // Setting the post fields makes this a POST; the custom request changes only the method
      // word, so a PUT is sent as "PUT" with the same body.
      if (method != "POST") set(CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET") {
      set(CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
      set(CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
      set(CURLOPT_POSTFIELDS, "");
    } else {
      set(CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // libcurl reads "Name:" with nothing after it as an order to leave that header out; "Name;" is
    // its form for sending the header with an empty value.
    for (const HttpHeader& header : request.headers)
      append(headerList, header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    if (!findHeader(request.headers, "Expect")) append(headerList, "Expect:");
    const bool sendsForm = request.body || method == "POST";  // libcurl would label the body a form
    if (sendsForm && !findHeader(request.headers, "Content-Type")) append(headerList, "Content-Type:");
    set(CURLOPT_HTTPHEADER, headerList);

    if (request.connectAddress) {
      const std::string& address = *request.connectAddress;
      // The form is host:port:address:port. Empty first fields match any host and port, and the
      // empty last one keeps the URL's port; IPv6 needs brackets because its own colons would
      // split the entry.
      append(connectTo, "::" + (IPAddress::isIPv6(address) ? "[" + address + "]" : address) + ":");
      set(CURLOPT_CONNECT_TO, connectTo);
    }
  }
};

// Returns only once the final head is in, so status() and headers() never wait. The request is
// checked before any handle is made, and a throw at any later step lets the unique_ptr free what
// exists.
HttpStream::HttpStream(const HttpSession& session, const HttpRequest& request, std::stop_token stop) {
  if (!isToken(request.method)) throw std::invalid_argument("HTTP method is not a token");
  for (const HttpHeader& header : request.headers) {
    if (!isToken(header.name)) throw std::invalid_argument("HTTP header name is not a token");
    if (!isSafeHeaderValue(header.value)) throw std::invalid_argument("HTTP header value holds a line break or NUL");
  }
  if (request.connectAddress && !IPAddress::isNumeric(*request.connectAddress))
    throw std::invalid_argument("connect address is not a numeric IP address");
  const auto host = HttpUrl::host(request.url);
  if (!host) throw HttpError(HttpError::Case::badURL);
  initialiseLibcurlOnce();

  auto transfer = std::make_unique<Transfer>();
  Transfer& t = *transfer;
  t.request = request;
  t.stop = stop;
  t.followRedirects = session.followRedirects;
  t.easy = curl_easy_init();
  t.multi = curl_multi_init();
  if (t.easy == nullptr || t.multi == nullptr) throw std::bad_alloc();
  t.configure(session);

  // The pass is obtained before the handle is added and pumped, so no traffic starts without it.
  if (!staysOnThisMachine(session, request, *host)) t.pass = NetworkGate::shared().admit(Transfer::Wake{t.multi});
  // If a stop was already requested, the callback runs right here, so multi must exist by now;
  // pump() then throws before its first step.
  t.stopWake.emplace(t.stop, Transfer::Wake{t.multi});
  if (curl_multi_add_handle(t.multi, t.easy) != CURLM_OK) throw std::bad_alloc();
  t.attached = true;

  t.pump(false);
  // The transfer ended without a head that onHeader took as final. An error is thrown; a success
  // takes whatever status libcurl has.
  if (!t.headReady) {
    if (t.result != CURLE_OK || t.abort != Transfer::Abort::none) t.fail();
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    t.status = static_cast<int>(code);
    t.headReady = true;
  }
  transfer_ = std::move(transfer);
}

// Defaulted here, not in the class, because unique_ptr needs the complete Transfer to delete it.
HttpStream::~HttpStream() = default;
HttpStream::HttpStream(HttpStream&&) noexcept = default;
HttpStream& HttpStream::operator=(HttpStream&&) noexcept = default;

// Like the other accessors and read(), this needs a live transfer_; a moved-from stream holds
// null.
int HttpStream::status() const noexcept { return transfer_->status; }

const std::vector<HttpHeader>& HttpStream::headers() const noexcept { return transfer_->headers; }

std::optional<std::string> HttpStream::header(std::string_view name) const {
  return findHeader(transfer_->headers, name);
}

// Bytes that arrived before a failure are handed out first: if the connection breaks after 5
// unread bytes, one call returns those 5 and the next throws connectionLost. A stop, a closed gate
// or an idle time-out throws at once, even with bytes waiting.
std::optional<std::string> HttpStream::read() {
  Transfer& t = *transfer_;
  t.pump(true);
  // The pump may have returned because a callback ended the transfer, so a stop or closed gate is
  // looked for again before any bytes are given out.
  t.checkStopAndGate();
  if (!t.buffer.empty()) return std::exchange(t.buffer, {});
  if (t.result != CURLE_OK || t.abort != Transfer::Abort::none) t.fail();
  return std::nullopt;
}

// Collects pieces until read() returns nothing; if read() throws, the part already collected is
// lost.
std::string HttpStream::readAll() {
  std::string body;
  while (auto piece = read()) body += *piece;
  return body;
}

HttpResponse HttpStream::fetch(const HttpSession& session, const HttpRequest& request, std::stop_token stop) {
  HttpStream stream(session, request, std::move(stop));
  HttpResponse response;
  response.body = stream.readAll();
  response.status = stream.status();
  response.headers = stream.headers();
  return response;
}

}  // namespace sundrelane
