/*
 * Serves scripted HTTP/1.1 responses over plain or TLS sockets on the loopback address and records
 * the requests it receives. One thread accepts connections and starts a worker for each; a worker
 * loops through reading a request, recording it, looking up its route and sending the response
 * until the connection should close. mutex_ guards the routes, the recorded requests, the open
 * sockets, the worker list and the stopping flag. Shutdown reaches blocked threads in three ways:
 * a pipe that poll() watches, a condition variable for pauses, and shutdown() on the open sockets.
 */
#include "support/TestHttpServer.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <ostream>
#include <system_error>
#include <utility>

namespace orvik::test {
namespace {

// A request head larger than this is refused; real clients send a few hundred bytes.
constexpr std::size_t maxHeadBytes = 64 * 1024;

// ASCII only and independent of the locale, which is enough for header names and tokens.
char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameText(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lowered(x) == lowered(y); });
}

// Text of nothing but blanks gives an empty view; without that check the length below would be
// computed from npos.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Whether a comma-separated header value such as "keep-alive, close" holds `token`.
bool hasToken(std::string_view value, std::string_view token) {
  // For "keep-alive, close" and the token "close", the first round compares "keep-alive", the
  // second "close" after trimming its leading blank.
  while (!value.empty()) {
    const auto comma = value.find(',');
    if (sameText(trimmed(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

// Names compare without regard to case, and the first of several headers with the same name wins.
std::optional<std::string> findHeader(const std::vector<Header>& headers, std::string_view name) {
  for (const Header& header : headers)
    if (sameText(header.name, name)) return header.value;
  return std::nullopt;
}

// The whole text has to be digits of the base: "1a" in base 16 is 26, while "12x" in base 10 gives
// nothing.
std::optional<std::size_t> parseSize(std::string_view text, int base) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Bounded so that size arithmetic below cannot overflow.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > (1u << 30))
    return std::nullopt;
  return value;
}

const char* usualReason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// The TLS session of the connection that this thread serves, if it speaks TLS. Each connection has a
// thread of its own, so the plain socket calls below can turn to it without knowing about it.
thread_local SSL* connectionTls = nullptr;

// MSG_NOSIGNAL: a client that hung up must give EPIPE here, not a SIGPIPE that ends the test program.
// (A TLS connection's thread blocks SIGPIPE instead, since the TLS library writes with plain write().)
bool sendAll(int fd, std::string_view bytes) {
  if (connectionTls != nullptr) {
    while (!bytes.empty()) {
      // SSL_write takes its length as an int, so longer data goes out in several calls.
      const int sent = SSL_write(connectionTls, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX)));
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // A signal before anything was sent is no failure. A partial send is handled by dropping the
    // sent bytes and looping.
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// ---- The throwaway certificate authority and the server certificate it signs ----

void requireTls(bool succeeded, const char* what) {
  if (!succeeded) throw std::runtime_error(std::string("test TLS setup failed: ") + what);
}

// X509_add_ext stores a copy, so the extension made here is still ours to free.
void addExtension(X509* certificate, X509V3_CTX& context, int nid, const char* value) {
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  requireTls(extension != nullptr, "certificate extension");
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// A certificate for `key` named `commonName`, signed by `issuer` with `issuerKey`, or by itself when there is
// no issuer; an authority's, or a server's for 127.0.0.1.
X509* makeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey) {
  const bool authority = issuer == nullptr;
  X509* certificate = X509_new();
  requireTls(certificate != nullptr, "certificate");
  // The field counts from zero: 2 means version 3, the version that has extensions.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
  // Validity starts an hour back, so the certificate does not depend on the clock having moved
  // past its creation, and it lasts seven days.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 7L * 24 * 3600);
  // The key must be in place before the extensions, because the "hash" identifier below is
  // computed from it.
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509_set_issuer_name(certificate, authority ? name : X509_get_subject_name(issuer));
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The context tells the extension code whose keys to use. "keyid:always" copies the issuer's
  // subject key identifier, which is why the authority's certificate carries one too.
  X509V3_set_ctx(&context, authority ? certificate : issuer, certificate, nullptr, nullptr, 0);
  addExtension(certificate, context, NID_basic_constraints, authority ? "critical,CA:TRUE" : "critical,CA:FALSE");
  addExtension(certificate, context, NID_key_usage,
               authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature,keyEncipherment");
  addExtension(certificate, context, NID_subject_key_identifier, "hash");
  if (!authority) {
    addExtension(certificate, context, NID_authority_key_identifier, "keyid:always");
    // Clients connect to an IP address and check it against an address entry here; the common name
    // alone would not satisfy them.
    addExtension(certificate, context, NID_subject_alt_name, "IP:127.0.0.1");
    addExtension(certificate, context, NID_ext_key_usage, "serverAuth");
  }
  // Signing comes last because the signature covers all fields and extensions set above.
  requireTls(X509_sign(certificate, authority ? key : issuerKey, EVP_sha256()) > 0, "signing");
  return certificate;
}

struct TlsMaterial {
  SSL_CTX* server = nullptr;  // lives as long as the test program
  std::string authorityPEM;
};

// Made once, on first use, and shared by all servers of the process. Initialisation of a local
// static is thread-safe, and if it throws, the next call tries again.
const TlsMaterial& tlsMaterial() {
  static const TlsMaterial material = [] {
    TlsMaterial made;
    EVP_PKEY* authorityKey = EVP_EC_gen("P-256");
    EVP_PKEY* serverKey = EVP_EC_gen("P-256");
    requireTls(authorityKey != nullptr && serverKey != nullptr, "key generation");
    X509* authority = makeCertificate(authorityKey, "Orvik tests' throwaway authority", 1, nullptr, nullptr);
    X509* server = makeCertificate(serverKey, "127.0.0.1", 2, authority, authorityKey);

    BIO* pem = BIO_new(BIO_s_mem());
    requireTls(pem != nullptr && PEM_write_bio_X509(pem, authority) == 1, "PEM");
    BUF_MEM* text = nullptr;
    BIO_get_mem_ptr(pem, &text);
    // The memory belongs to the BIO, so the text is copied out before the BIO is freed.
    made.authorityPEM.assign(text->data, text->length);
    BIO_free(pem);

    made.server = SSL_CTX_new(TLS_server_method());
    requireTls(made.server != nullptr, "context");
    SSL_CTX_set_min_proto_version(made.server, TLS1_2_VERSION);
    requireTls(SSL_CTX_use_certificate(made.server, server) == 1 && SSL_CTX_use_PrivateKey(made.server, serverKey) == 1 &&
                   SSL_CTX_check_private_key(made.server) == 1,
               "server certificate");
    // The context holds its own references to the server certificate and key, so the local ones
    // can go.
    X509_free(server);
    X509_free(authority);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(authorityKey);
    return made;
  }();
  return material;
}

}  // namespace

// Clients must trust this PEM certificate to accept a TLS server's connection. It can be fetched
// before any server exists.
const std::string& TestHttpServer::certificateAuthority() { return tlsMaterial().authorityPEM; }

// GoogleTest finds PrintTo by argument type and uses it to show values in failure messages.
void PrintTo(const Header& header, std::ostream* out) { *out << header.name << ": " << header.value; }

void PrintTo(const Request& request, std::ostream* out) {
  *out << request.method << ' ' << request.target << ' ' << request.version << " {";
  for (const Header& header : request.headers) *out << header.name << ": " << header.value << "; ";
  *out << "} body " << request.body.size() << " bytes: \"" << request.body.substr(0, 200) << '"';
}

// "/a?b=1" gives "/a"; without a question mark the whole target is returned.
std::string Request::path() const { return target.substr(0, target.find('?')); }

std::optional<std::string> Request::header(std::string_view name) const { return findHeader(headers, name); }

Response Response::text(std::string body, std::string contentType, int status) {
  Response response;
  response.status = status;
  response.headers = {{"Content-Type", std::move(contentType)}};
  response.body = std::move(body);
  return response;
}

Response Response::chunked(std::vector<Piece> pieces, std::string contentType) {
  Response response;
  response.headers = {{"Content-Type", std::move(contentType)}};
  response.framing = Framing::chunked;
  response.pieces = std::move(pieces);
  return response;
}

// Sent without a status line or headers of the server's own, so the bytes must hold the complete
// response, however malformed the test wants it. The connection closes afterwards.
Response Response::raw(std::string bytes) {
  Response response;
  response.framing = Framing::raw;
  response.pieces = {{std::move(bytes)}};
  return response;
}

Response Response::redirect(int status, std::string location) {
  Response response;
  response.status = status;
  response.headers = {{"Location", std::move(location)}};
  return response;
}

// Appends without replacing a header of the same name, and returns the object so that calls can be
// chained.
Response& Response::with(std::string name, std::string value) {
  headers.push_back({std::move(name), std::move(value)});
  return *this;
}

TestHttpServer::TestHttpServer(Transport transport) : transport_(transport) {
  if (transport_ == Transport::tls) tlsMaterial();  // fails here, not on a connection's thread
  const auto fail = [this](const char* what) {
    // Saved first, because close() may change errno. The closing is done here since a throwing
    // constructor does not run the destructor.
    const int error = errno;
    for (int fd : {listenFd_, wakeRead_, wakeWrite_})
      if (fd >= 0) ::close(fd);
    throw std::system_error(error, std::generic_category(), what);
  };
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) fail("pipe2");
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) fail("socket");
  // The loopback address and nothing else: tests must never be reachable from another machine.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname() reads back below, so servers
  // running side by side do not collide.
  address.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) fail("bind");
  if (::listen(listenFd_, 64) != 0) fail("listen");
  socklen_t length = sizeof address;
  if (::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) fail("getsockname");
  port_ = ntohs(address.sin_port);
  // Started last, because the thread uses the listening socket and the pipe at once.
  acceptThread_ = std::thread(&TestHttpServer::acceptLoop, this);
}

TestHttpServer::~TestHttpServer() {
  // Joins the threads first; they poll the pipe that is closed next.
  stop();
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

void TestHttpServer::route(std::string method, std::string path, Response response, Match match) {
  route(std::move(method), std::move(path), [response = std::move(response)](const Request&) { return response; },
        match);
}

// Routes can be added while the server runs. A later route takes precedence over an earlier one
// that also matches.
void TestHttpServer::route(std::string method, std::string path, Handler handler, Match match) {
  std::lock_guard lock(mutex_);
  routes_.push_back({std::move(method), std::move(path), match, std::move(handler)});
}

std::string TestHttpServer::baseURL() const {
  return (transport_ == Transport::tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

// Returns a copy, so the caller can inspect it while workers go on recording.
std::vector<Request> TestHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Counts all requests recorded so far, including those before the call, and returns false if the
// timeout passes first. A request counts once it is read, perhaps before its response is sent.
bool TestHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

// Only the first call does the work. A handler must not call it, as it runs on a worker thread
// that would then be joining itself.
void TestHttpServer::stop() {
  {
    // Setting the flag and shutting the sockets under one lock leaves no gap: acceptLoop() has
    // either registered a connection already or will see the flag and close it.
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    // Wakes a worker blocked in send() to a client that stopped reading.
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  // The pipe stays readable from now on, so every poll() on it returns at once.
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
  // Once this thread has ended, no worker can be added behind the swap below.
  acceptThread_.join();
  // Connections still waiting in the backlog are refused rather than left hanging.
  ::close(listenFd_);
  listenFd_ = -1;
  std::list<Worker> workers;
  {
    // Workers need the mutex to finish, so they are joined from a local list without it. Swapping
    // lists keeps the iterators valid that the workers hold to their own entries.
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (Worker& worker : workers) worker.thread.join();
}

void TestHttpServer::acceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the listening socket, so a stop wins over a waiting client.
    if (fds[1].revents != 0) return;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    // A client may be gone again between poll() and accept4(); the loop then waits for the next
    // one.
    if (fd < 0) continue;
    std::list<Worker> finished;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) {
        ::close(fd);
        return;
      }
      // Collects workers that are done, so their threads do not pile up until stop(). The
      // successor is taken first because splice moves the entry to the other list.
      for (auto it = workers_.begin(); it != workers_.end();) {
        const auto next = std::next(it);
        if (it->finished) finished.splice(finished.end(), workers_, it);
        it = next;
      }
      openFds_.insert(fd);
      // The entry exists before its thread, which needs the iterator. The lock is held until the
      // thread is stored, and serve() needs that lock to set finished, so no entry is reaped
      // without its thread.
      const auto self = workers_.emplace(workers_.end());
      self->thread = std::thread(&TestHttpServer::serve, this, fd, self);
    }
    for (Worker& worker : finished) worker.thread.join();
  }
}

void TestHttpServer::serve(int fd, std::list<Worker>::iterator self) {
  SSL* tls = nullptr;
  bool ready = true;
  if (transport_ == Transport::tls) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    tls = SSL_new(tlsMaterial().server);
    // The handshake blocks like every other read here; stop() ends it by shutting the socket down.
    ready = tls != nullptr && SSL_set_fd(tls, fd) == 1 && SSL_accept(tls) == 1;
    connectionTls = tls;
  }
  // Lives as long as the connection, since a read may already bring in the start of the next
  // request.
  std::string buffer;
  // A failed handshake yields no request, so control goes straight to the cleanup below.
  while (std::optional<Request> request = ready ? readRequest(fd, buffer) : std::nullopt) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(*request);
    }
    changed_.notify_all();
    const Response response = answer(*request);
    if (!respond(fd, response)) break;
    // HTTP/1.1 connections stay open unless "close" is asked for; other versions close unless
    // "keep-alive" is. The response can also ask for the close.
    const std::string connection = request->header("Connection").value_or("");
    const bool keepAlive = request->version == "HTTP/1.1" ? !hasToken(connection, "close")
                                                          : hasToken(connection, "keep-alive");
    if (!keepAlive || hasToken(findHeader(response.headers, "Connection").value_or(""), "close")) break;
  }
  connectionTls = nullptr;
  // For a plain connection tls is null, which SSL_free accepts.
  SSL_free(tls);
  // Closed under the lock so that stop() never shuts down a descriptor number that was already reused.
  std::lock_guard lock(mutex_);
  openFds_.erase(fd);
  ::close(fd);
  self->finished = true;
}

// Appends whatever arrives next, at most 16384 bytes. False means the client closed, the read
// failed or the server is stopping.
bool TestHttpServer::readMore(int fd, std::string& buffer) {
  for (;;) {
    // Bytes the TLS session has already taken off the socket are not seen by poll().
    const bool buffered = connectionTls != nullptr && SSL_pending(connectionTls) > 0;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    // When poll() is skipped, revents keeps its initial zero, so the check of the wake pipe below
    // does not fire.
    if (!buffered && ::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[1].revents != 0) return false;
    char chunk[16384];
    const ssize_t received = connectionTls != nullptr ? SSL_read(connectionTls, chunk, sizeof chunk)
                                                      : ::recv(fd, chunk, sizeof chunk, 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(received));
    return true;
  }
}

// Takes one request off the front of the buffer and leaves later bytes for the next call. An empty
// result ends the connection; malformed input is answered with 400 first, while a body cut off by
// the client gets no answer.
std::optional<Request> TestHttpServer::readRequest(int fd, std::string& buffer) {
  const auto refuse = [fd] {
    sendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return std::optional<Request>();
  };
  // Reads until `buffer` holds at least `size` bytes, or holds `delimiter`; returns its offset or npos.
  const auto await = [&](std::size_t size, std::string_view delimiter = {}) {
    // Callers wait for a size or for a delimiter, not both. In size mode 0 just means success, so
    // only npos signals failure.
    for (;;) {
      if (delimiter.empty() && buffer.size() >= size) return std::size_t{0};
      if (!delimiter.empty()) {
        const auto at = buffer.find(delimiter);
        if (at != std::string::npos) return at;
        if (buffer.size() > maxHeadBytes) return std::string::npos;
      }
      if (!readMore(fd, buffer)) return std::string::npos;
    }
  };

  // Blank lines between requests are allowed and skipped.
  while (await(2) != std::string::npos && buffer.starts_with("\r\n")) buffer.erase(0, 2);
  const std::size_t headEnd = await(0, "\r\n\r\n");
  // An empty buffer means the client closed between requests, which is normal; a partial head is
  // refused.
  if (headEnd == std::string::npos) return buffer.empty() ? std::nullopt : refuse();

  Request request;
  // Keeps the line break of the last header, so each line ends in one. With "GET / HTTP/1.1" and
  // "Host: a", head has 25 characters: 16 go with the request line, 9 with the header, and the
  // loop ends on empty.
  std::string_view head(buffer.data(), headEnd + 2);
  std::string_view line = head.substr(0, head.find("\r\n"));
  const auto space1 = line.find(' ');
  const auto space2 = line.find(' ', space1 + 1);
  if (space1 == std::string_view::npos || space2 == std::string_view::npos) return refuse();
  request.method = line.substr(0, space1);
  request.target = line.substr(space1 + 1, space2 - space1 - 1);
  request.version = line.substr(space2 + 1);
  for (head.remove_prefix(line.size() + 2); !head.empty(); head.remove_prefix(line.size() + 2)) {
    line = head.substr(0, head.find("\r\n"));
    const auto colon = line.find(':');
    // A line without a colon or with an empty name is malformed.
    if (colon == std::string_view::npos || colon == 0) return refuse();
    request.headers.push_back({std::string(line.substr(0, colon)), std::string(trimmed(line.substr(colon + 1)))});
  }
  // head and line are views into the buffer, so this waits until their contents have been copied.
  buffer.erase(0, headEnd + 4);

  // Such a client holds back its body until it gets this interim reply, so it must go out before
  // the body is read.
  if (hasToken(request.header("Expect").value_or(""), "100-continue") &&
      !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
    return std::nullopt;

  // Chunked framing is checked first and takes precedence over Content-Length.
  if (hasToken(request.header("Transfer-Encoding").value_or(""), "chunked")) {
    for (;;) {
      const std::size_t lineEnd = await(0, "\r\n");
      if (lineEnd == std::string::npos) return std::nullopt;
      const std::string_view sizeLine(buffer.data(), lineEnd);
      // Anything after a semicolon is a chunk extension and is ignored: "1a;x=1" means 26 bytes.
      const auto size = parseSize(trimmed(sizeLine.substr(0, sizeLine.find(';'))), 16);
      if (!size) return refuse();
      buffer.erase(0, lineEnd + 2);
      if (*size == 0) break;
      // Two more bytes cover the line break that follows the chunk's data.
      if (await(*size + 2) == std::string::npos) return std::nullopt;
      if (buffer.compare(*size, 2, "\r\n") != 0) return refuse();
      request.body.append(buffer, 0, *size);
      buffer.erase(0, *size + 2);
    }
    // Trailer fields, if any, up to the blank line; they are not recorded.
    for (;;) {
      const std::size_t lineEnd = await(0, "\r\n");
      if (lineEnd == std::string::npos) return std::nullopt;
      buffer.erase(0, lineEnd + 2);
      // An empty line ends the request; without trailers it is the first one read here.
      if (lineEnd == 0) break;
    }
  } else if (const auto length = request.header("Content-Length")) {
    const auto size = parseSize(*length, 10);
    if (!size) return refuse();
    if (await(*size) == std::string::npos) return std::nullopt;
    request.body = buffer.substr(0, *size);
    buffer.erase(0, *size);
  }
  return request;
}

Response TestHttpServer::answer(const Request& request) {
  // Copied under the lock but called without it, so a handler may call route() or requests(), and
  // a slow one does not block other connections. Handlers can run on several threads at once.
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    const auto matches = [&](const Route& route) {
      if (route.method != "*" && route.method != request.method) return false;
      // For a route "/a" and the target "/a?x=1", exact fails while ignoringQuery and prefix
      // match.
      switch (route.match) {
        case Match::exact: return request.target == route.path;
        case Match::ignoringQuery: return request.path() == route.path;
        case Match::prefix: return request.target.starts_with(route.path);
      }
      return false;
    };
    // Searches from the newest route back, so a test can override an earlier one.
    const auto found = std::find_if(routes_.rbegin(), routes_.rend(), matches);
    if (found != routes_.rend()) handler = found->handler;
  }
  if (!handler) return Response::text("No route for " + request.method + " " + request.target + "\n", "text/plain", 404);
  // An exception leaving the worker thread would end the whole test program, so it becomes a 500
  // response.
  try {
    return handler(request);
  } catch (const std::exception& error) {
    return Response::text(std::string("Handler failed: ") + error.what() + "\n", "text/plain", 500);
  } catch (...) {
    return Response::text("Handler failed\n", "text/plain", 500);
  }
}

// Returns true only when the response is complete and the connection can carry another request.
bool TestHttpServer::respond(int fd, const Response& response) {
  using Framing = Response::Framing;
  if (!pause(response.delay)) return false;
  if (response.framing != Framing::raw) {
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       (response.reason.empty() ? usualReason(response.status) : response.reason) + "\r\n";
    for (const Header& header : response.headers) head += header.name + ": " + header.value + "\r\n";
    // The framing header is added only if the response brings none, so a test can send one of its
    // own choosing.
    if (response.framing == Framing::contentLength && !findHeader(response.headers, "Content-Length"))
      head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    if (response.framing == Framing::chunked && !findHeader(response.headers, "Transfer-Encoding"))
      head += "Transfer-Encoding: chunked\r\n";
    head += "\r\n";
    if (response.framing == Framing::contentLength) return sendAll(fd, head + response.body);
    // Sent apart from the pieces, so the client has the head before the first piece's pause.
    if (!sendAll(fd, head)) return false;
  }
  for (std::size_t index = 0; index < response.pieces.size(); ++index) {
    // Counts pieces: with 2, pieces 0 and 1 go out and the connection then closes without the
    // final chunk.
    if (response.dropAfter && index == *response.dropAfter) return false;
    const Piece& piece = response.pieces[index];
    if (!pause(piece.pause)) return false;
    // An empty piece serves as a pause only. Written as a chunk it would have size 0 and end the
    // body early.
    if (piece.data.empty()) continue;
    if (response.framing == Framing::raw) {
      if (!sendAll(fd, piece.data)) return false;
      continue;
    }
    char size[32];
    // Chunk sizes are hexadecimal: 26 bytes give "1a".
    std::snprintf(size, sizeof size, "%zx\r\n", piece.data.size());
    if (!sendAll(fd, size + piece.data + "\r\n")) return false;
  }
  // Raw bytes end with the connection, and so does a body cut short on purpose.
  if (response.framing == Framing::raw || response.dropAfter) return false;
  return sendAll(fd, "0\r\n\r\n");
}

// A sleep that stop() can cut short. False means the server is stopping, which is checked even for
// a zero duration. New requests also notify changed_, and the predicate keeps those from ending
// the pause.
bool TestHttpServer::pause(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  if (duration.count() > 0) changed_.wait_for(lock, duration, [this] { return stopping_; });
  return !stopping_;
}

}  // namespace orvik::test
