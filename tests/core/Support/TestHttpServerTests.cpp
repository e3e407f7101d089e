/*
 * Runs a scripted HTTP server on real loopback sockets and talks to it through a small
 * hand-written client. A test sets up routes, sends raw request text, then reads the answer as a
 * parsed reply, chunk by chunk or as plain bytes, and in some cases looks at the requests the
 * server recorded. The client keeps surplus bytes in a buffer between reads, so several responses
 * can follow each other on one connection. The later tests stop the server or drop the client in
 * the middle of an exchange and check that neither side hangs.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/TestHttpServer.hpp"

namespace test_http_server_tests {

using namespace std::chrono_literals;
using orvik::test::Header;
using orvik::test::Piece;
using orvik::test::Request;
using orvik::test::Response;
using orvik::test::TestHttpServer;

namespace {

// A long pause that only stop() can cut short.
constexpr auto forever = std::chrono::milliseconds(10min);

// What the client could read of one response. The defaults describe a connection that gave
// nothing, and reading fills in the fields as far as it gets. chunks keeps the boundaries that
// body joins together and stays empty for a body sent with Content-Length.
struct Reply {
  int status = 0;  // 0: the connection closed before a status line
  std::string reason;
  std::vector<Header> headers;
  std::string body;
  std::vector<std::string> chunks;
  bool complete = false;  // the body ended as its framing says, not by a cut connection

  // The same case-insensitive lookup that recorded requests use.
  std::optional<std::string> header(const std::string& name) const {
    Request carrier;
    carrier.headers = headers;
    return carrier.header(name);
  }
};

// Returns a connected descriptor that the caller must close. A failed connect gives -1 instead of
// an exception, so a test can check that nobody listens on a port; only failing to create the
// socket throws.
int connectTo(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Address and port go into the structure in network byte order: on a little-endian machine port
  // 8080 (0x1F90) is stored as 0x901F.
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A blocking HTTP/1.1 client over one connection. Reads give up after a while, so that a faulty server
// fails the test instead of hanging it.
class Client {
 public:
  explicit Client(std::uint16_t port) : fd_(connectTo(port)) {
    // The destructor does not run when a constructor throws, which is fine here: connectTo() has
    // already closed its socket.
    if (fd_ < 0) throw std::runtime_error("connection refused");
    // The limit applies to each recv, not to a whole response, so a slow stream may take longer in
    // total as long as no single gap reaches 30 seconds.
    const timeval limit{.tv_sec = 30, .tv_usec = 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  // Leaving scope resets the connection unless close() or hangUp() has already ended it.
  ~Client() { hangUp(); }
  // The client owns its descriptor; a copy would close the same number twice.
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void send(const std::string& bytes) {
    // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
    // SIGPIPE, which would end the whole test program. A partial write counts as a failure too.
    if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("send failed");
  }
  // extraHeaders must consist of whole lines, each with its own CRLF, as in "X-Tag: blue\r\n",
  // because the blank line that ends the head follows directly.
  void get(const std::string& target, const std::string& extraHeaders = {}) {
    send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n");
  }

  // Status line and headers.
  Reply readHead() {
    Reply reply;
    const auto line = readLine();
    // No complete status line arrived; status stays 0, which readResponse() checks before it looks
    // for a body.
    if (!line) return reply;
    std::istringstream status(*line);
    std::string version;
    status >> version >> reply.status;
    // A reason can contain spaces, so the rest of the line is taken: >> would cut "Busy Now" down
    // to "Busy".
    std::getline(status >> std::ws, reply.reason);
    // The blank line ends the head and is consumed, leaving the buffer at the first byte of the
    // body. If the connection ends first, the fields read so far are returned.
    for (auto field = readLine(); field && !field->empty(); field = readLine()) {
      const auto colon = field->find(':');
      // Splits at the first colon and skips the spaces after it, so "Retry-After: 7" becomes
      // "Retry-After" and "7". The field needs a value that isn't blank, since substr() throws
      // when given npos as its start.
      reply.headers.push_back({field->substr(0, colon), field->substr(field->find_first_not_of(' ', colon + 1))});
    }
    return reply;
  }
  // The next chunk's data, "" for the closing chunk, nullopt when the connection ended first.
  std::optional<std::string> readChunk() {
    const auto sizeLine = readLine();
    if (!sizeLine) return std::nullopt;
    // Chunk sizes are hexadecimal: "10" means 16 bytes. stoul stops at the first character that is
    // no hex digit, so an extension after the size is ignored.
    const auto size = std::stoul(*sizeLine, nullptr, 16);
    if (size == 0) {  // the closing chunk: trailer fields up to a blank line
      // A missing line also enters the loop, so that a connection cut among the trailers gives
      // nullopt rather than passing for a proper end.
      for (auto line = readLine(); !line || !line->empty(); line = readLine())
        if (!line) return std::nullopt;
      return "";
    }
    // The two extra bytes are the CRLF behind the data. Reading them here leaves the buffer at the
    // next size line, and resize() drops them again: for "abc" five bytes are read and three kept.
    auto data = readBytes(size + 2);
    if (!data) return std::nullopt;
    data->resize(size);
    return data;
  }
  Reply readResponse() {
    Reply reply = readHead();
    if (reply.status == 0) return reply;
    if (reply.header("Transfer-Encoding") == "chunked") {
      // Only the closing chunk sets complete. On nullopt the loop ends with the chunks received so
      // far and complete still false, which is how a dropped stream is recognised.
      for (auto chunk = readChunk(); chunk; chunk = readChunk()) {
        if (chunk->empty()) {
          reply.complete = true;
          break;
        }
        reply.chunks.push_back(*chunk);
        reply.body += *chunk;
      }
    } else {
      // Without a Content-Length the body counts as empty and complete. When fewer bytes arrive
      // than announced, body stays empty and the partial data remains in the buffer.
      auto body = readBytes(std::stoul(reply.header("Content-Length").value_or("0")));
      reply.complete = body.has_value();
      reply.body = body.value_or("");
    }
    return reply;
  }
  std::string readToClose() {
    while (fill()) {
    }
    // Hands over all buffered bytes, including those left by earlier reads, and empties the buffer
    // so that closedByServer() can be asked afterwards.
    return std::exchange(buffer_, {});
  }
  // True when the server closed the connection with nothing more to read.
  bool closedByServer() { return buffer_.empty() && !fill(); }
  void close() {
    ::close(fd_);
    // Marks the descriptor as gone, so the destructor does not close a number that the system may
    // have given to another socket by then.
    fd_ = -1;
  }
  // Closes at once with a reset, as a client that gives up does.
  void hangUp() {
    if (fd_ < 0) return;
    // Lingering switched on with a time of zero is what makes close() send a reset and discard
    // unsent data instead of shutting down in order.
    const linger reset{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  // Appends whatever a single recv delivers, which may be half a line or the end of one response
  // with the start of the next. The end of the connection, an error and a timeout all return
  // false, and the readers then stop waiting.
  bool fill() {
    char chunk[65536];
    const ssize_t received = ::recv(fd_, chunk, sizeof chunk, 0);
    if (received <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(received));
    return true;
  }
  // Takes one line without its CRLF. The search covers the whole buffer after each fill, so a CR
  // and LF that arrive in separate reads are still found together. An unfinished line stays in the
  // buffer.
  std::optional<std::string> readLine() {
    std::size_t end;
    while ((end = buffer_.find("\r\n")) == std::string::npos)
      if (!fill()) return std::nullopt;
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 2);
    return line;
  }
  // All or nothing: too few bytes give nullopt and stay in the buffer. A count of 0 succeeds
  // without touching the socket.
  std::optional<std::string> readBytes(std::size_t count) {
    while (buffer_.size() < count)
      if (!fill()) return std::nullopt;
    std::string bytes = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return bytes;
  }

  // -1 once the connection has been closed from this side.
  int fd_;
  // Bytes received but not yet handed out; they may already belong to the next response.
  std::string buffer_;
};

// Uses a fresh connection for each call and resets it on return, so it also works while other
// clients hold theirs open.
Reply fetch(const TestHttpServer& server, const std::string& target, const std::string& extraHeaders = {}) {
  Client client(server.port());
  client.get(target, extraHeaders);
  return client.readResponse();
}

}  // namespace

TEST(TestHttpServer, AnswersScriptedResponsesWithTheirStatusHeadersAndBody) {
  Response bare;
  bare.body = "{}";
  Response custom = Response::text("later", "text/plain", 503).with("Retry-After", "7");
  custom.reason = "Busy Now";
  struct Case {
    std::string name;
    Response response;
    int status;
    std::string reason;
    std::vector<Header> headers;
    std::string body;
  };
  // Headers are compared as a complete list in order: the response's own come first, then
  // Content-Length, and nothing else may be added. The bare response therefore has no
  // Content-Type.
  const Case cases[] = {
      {"text", Response::text("hello"), 200, "OK",
       {{"Content-Type", "text/plain; charset=utf-8"}, {"Content-Length", "5"}}, "hello"},
      {"custom status and reason", custom, 503, "Busy Now",
       {{"Content-Type", "text/plain"}, {"Retry-After", "7"}, {"Content-Length", "5"}}, "later"},
      {"no headers of its own", bare, 200, "OK", {{"Content-Length", "2"}}, "{}"},
      {"redirect", Response::redirect(302, "/elsewhere"), 302, "Found",
       {{"Location", "/elsewhere"}, {"Content-Length", "0"}}, ""},
  };
  TestHttpServer server;
  for (std::size_t index = 0; index < std::size(cases); ++index)
    server.route("GET", "/" + std::to_string(index), cases[index].response);
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const Case& expected = cases[index];
    const Reply reply = fetch(server, "/" + std::to_string(index));
    EXPECT_EQ(reply.status, expected.status) << expected.name;
    EXPECT_EQ(reply.reason, expected.reason) << expected.name;
    EXPECT_EQ(reply.headers, expected.headers) << expected.name;
    EXPECT_EQ(reply.body, expected.body) << expected.name;
    EXPECT_TRUE(reply.complete) << expected.name;
  }
}

TEST(TestHttpServer, SendsEachPieceAsItsOwnChunkInOrder) {
  TestHttpServer server;
  // The empty third piece must not go out as a chunk, because a size of 0 would end the body
  // before "done". Four pieces thus give three chunks.
  server.route("POST", "/api/chat",
               Response::chunked({{"{\"a\":1}\n"}, {"{\"b\":2}\n", 20ms}, {"", 5ms}, {"{\"done\":true}\n"}}));
  Client client(server.port());
  client.send("POST /api/chat HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}");
  const Reply reply = client.readResponse();
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("Content-Type"), "application/x-ndjson");
  EXPECT_EQ(reply.header("Transfer-Encoding"), "chunked");
  EXPECT_EQ(reply.chunks, (std::vector<std::string>{"{\"a\":1}\n", "{\"b\":2}\n", "{\"done\":true}\n"}));
  EXPECT_TRUE(reply.complete);
}

TEST(TestHttpServer, RecordsEachRequestInOrderOverOneKeptAliveConnection) {
  TestHttpServer server;
  server.route("*", "/", Response::text("ok"), TestHttpServer::Match::prefix);
  Client client(server.port());
  // The stray spaces around k-1 have to be gone in the recorded header.
  client.send("POST /api/chat?stream=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Api-Key:  k-1 \r\n"
              "Content-Type: application/json\r\nContent-Length: 10\r\n\r\n{\"q\":\"hi\"}");
  EXPECT_EQ(client.readResponse().body, "ok");
  // The chunks of 3 and 4 bytes are recorded as one body, "abcdefg", without the extension, and
  // the trailer does not appear among the headers.
  client.send("PUT /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
              "3\r\nabc\r\n4;ext=1\r\ndefg\r\n0\r\nX-Trailer: t\r\n\r\n");
  EXPECT_EQ(client.readResponse().body, "ok");
  client.get("/feed.xml");
  EXPECT_EQ(client.readResponse().body, "ok");

  const std::vector<Request> expected = {
      {"POST", "/api/chat?stream=1", "HTTP/1.1",
       {{"Host", "127.0.0.1"}, {"X-Api-Key", "k-1"}, {"Content-Type", "application/json"},
        {"Content-Length", "10"}},
       "{\"q\":\"hi\"}"},
      {"PUT", "/upload", "HTTP/1.1", {{"Host", "127.0.0.1"}, {"Transfer-Encoding", "chunked"}}, "abcdefg"},
      {"GET", "/feed.xml", "HTTP/1.1", {{"Host", "127.0.0.1"}}, ""},
  };
  ASSERT_TRUE(server.waitForRequests(3, 10s));
  const std::vector<Request> recorded = server.requests();
  EXPECT_EQ(recorded, expected);
  // A failed EXPECT lets the test continue, so this check guards the indexing below.
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0].path(), "/api/chat");
  EXPECT_EQ(recorded[0].header("x-api-key"), "k-1");
  EXPECT_EQ(recorded[0].header("CONTENT-TYPE"), "application/json");
  EXPECT_EQ(recorded[0].header("Authorization"), std::nullopt);
}

TEST(TestHttpServer, MatchesRoutesByMethodAndTargetExactlyWithoutQueryOrByPrefix) {
  using Match = TestHttpServer::Match;
  struct Case {
    std::string method;
    std::string path;
    Match match;
    std::string requestMethod;
    std::string target;
    int status;
  };
  // exact compares the query as well, so "/api/tags?x=1" misses "/api/tags". ignoringQuery drops
  // the query but still needs the whole path, and prefix accepts whatever follows.
  const Case cases[] = {
      {"GET", "/api/tags", Match::exact, "GET", "/api/tags", 200},
      {"GET", "/api/tags", Match::exact, "POST", "/api/tags", 404},
      {"GET", "/api/tags", Match::exact, "GET", "/api/tags?x=1", 404},
      {"GET", "/api/tags", Match::exact, "GET", "/api/tags/", 404},
      {"GET", "/api/tags", Match::exact, "GET", "/api", 404},
      {"GET", "/api/tags", Match::ignoringQuery, "GET", "/api/tags?x=1", 200},
      {"GET", "/api/tags", Match::ignoringQuery, "GET", "/api/tagsx", 404},
      {"GET", "/v1/", Match::prefix, "GET", "/v1/models?limit=5", 200},
      {"GET", "/v1/", Match::prefix, "GET", "/v2/models", 404},
      {"*", "/any", Match::exact, "DELETE", "/any", 200},
  };
  for (const Case& entry : cases) {
    // A new server for each case keeps one route and one recorded request in play.
    TestHttpServer server;
    server.route(entry.method, entry.path, Response::text("hit"), entry.match);
    Client client(server.port());
    client.send(entry.requestMethod + " " + entry.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const Reply reply = client.readResponse();
    EXPECT_EQ(reply.status, entry.status) << entry.requestMethod << " " << entry.target;
    const std::string body =
        entry.status == 200 ? "hit" : "No route for " + entry.requestMethod + " " + entry.target + "\n";
    EXPECT_EQ(reply.body, body);
    EXPECT_EQ(server.requests().size(), 1u) << "unmatched requests are recorded too";
  }
}

TEST(TestHttpServer, TheRouteAddedLastWins) {
  TestHttpServer server;
  server.route("GET", "/x", Response::text("first"));
  server.route("GET", "/x", Response::text("second"));
  EXPECT_EQ(fetch(server, "/x").body, "second");
}

TEST(TestHttpServer, HandlersSeeTheRequestAndTheirExceptionsAnswer500) {
  TestHttpServer server;
  server.route("GET", "/echo", [](const Request& request) {
    return Response::text(request.target + " " + request.header("X-Tag").value_or("-"));
  }, TestHttpServer::Match::ignoringQuery);
  // The return type has to be written out: a lambda that only throws would be deduced as void and
  // would not fit a handler that returns a Response.
  server.route("GET", "/throws", [](const Request&) -> Response { throw std::runtime_error("scripted failure"); });
  EXPECT_EQ(fetch(server, "/echo?n=2", "X-Tag: blue\r\n").body, "/echo?n=2 blue");
  const Reply failed = fetch(server, "/throws");
  EXPECT_EQ(failed.status, 500);
  EXPECT_NE(failed.body.find("scripted failure"), std::string::npos);
}

TEST(TestHttpServer, DropsTheConnectionAfterTheGivenPiecesWithoutTheClosingChunk) {
  struct Case {
    std::size_t dropAfter;
    std::vector<std::string> chunks;
  };
  // dropAfter counts pieces. With 0 the client gets just the head; with 3 it gets all the data,
  // yet the reply is still incomplete because the closing chunk is missing.
  const Case cases[] = {{0, {}}, {1, {"a\n"}}, {3, {"a\n", "b\n", "c\n"}}};
  for (const Case& entry : cases) {
    TestHttpServer server;
    Response response = Response::chunked({{"a\n"}, {"b\n"}, {"c\n"}});
    response.dropAfter = entry.dropAfter;
    server.route("GET", "/stream", response);
    Client client(server.port());
    client.get("/stream");
    const Reply reply = client.readResponse();
    EXPECT_EQ(reply.status, 200) << entry.dropAfter;
    EXPECT_EQ(reply.chunks, entry.chunks) << entry.dropAfter;
    EXPECT_FALSE(reply.complete) << entry.dropAfter;
  }
}

TEST(TestHttpServer, RawResponsesAreWrittenByteForByteThenClosed) {
  TestHttpServer server;
  // The head promises 50 bytes and only five follow. The mismatch must reach the client unaltered,
  // so the test reads to the close instead of trusting the length.
  const std::string garbage = "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort";
  server.route("GET", "/raw", Response::raw(garbage));
  Response streamed = Response::raw("HTTP/1.0 200 OK\r\n\r\n");
  // A piece added to a raw response is sent without chunk framing, as the expected bytes below
  // show.
  streamed.pieces.push_back({"data: 1\n\n", 10ms});
  server.route("GET", "/raw-stream", streamed);
  struct Case {
    std::string target;
    std::string bytes;
  };
  for (const Case& entry : {Case{"/raw", garbage}, Case{"/raw-stream", "HTTP/1.0 200 OK\r\n\r\ndata: 1\n\n"}}) {
    Client client(server.port());
    client.get(entry.target);
    EXPECT_EQ(client.readToClose(), entry.bytes);
  }
}

TEST(TestHttpServer, ClosesAfterTheResponseWhenTheClientOrResponseAsksForIt) {
  struct Case {
    std::string request;
    std::string route;
    bool closes;
  };
  // HTTP/1.1 keeps the connection unless someone asks to close it; HTTP/1.0 closes unless the
  // client asks to keep it. The last case has the response ask.
  const Case cases[] = {
      {"GET /plain HTTP/1.1\r\n\r\n", "/plain", false},
      {"GET /plain HTTP/1.1\r\nConnection: close\r\n\r\n", "/plain", true},
      {"GET /plain HTTP/1.0\r\n\r\n", "/plain", true},
      {"GET /plain HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "/plain", false},
      {"GET /closing HTTP/1.1\r\n\r\n", "/closing", true},
  };
  TestHttpServer server;
  server.route("GET", "/plain", Response::text("ok"));
  server.route("GET", "/closing", Response::text("ok").with("Connection", "close"));
  for (const Case& entry : cases) {
    Client client(server.port());
    client.send(entry.request);
    EXPECT_EQ(client.readResponse().body, "ok") << entry.request;
    if (entry.closes) {
      EXPECT_TRUE(client.closedByServer()) << entry.request;
    } else {
      // A second answer on the same connection proves that it stayed open. Asking closedByServer()
      // here would sit out the receive limit.
      client.get("/plain");
      EXPECT_EQ(client.readResponse().body, "ok") << entry.request;
    }
  }
}

TEST(TestHttpServer, AnswersExpectContinueBeforeTheBodyArrives) {
  TestHttpServer server;
  server.route("POST", "/upload", Response::text("stored"));
  Client client(server.port());
  client.send("POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
  // The body is held back until the 100 arrives. If the server waited for the body first, both
  // sides would wait until the client's limit. readHead() consumes just this interim head, so the
  // final response can be read next.
  EXPECT_EQ(client.readHead().status, 100);
  client.send("data");
  EXPECT_EQ(client.readResponse().body, "stored");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body, "data");
}

TEST(TestHttpServer, RefusesAMalformedRequestWith400) {
  TestHttpServer server;
  // In turn: a request line without its parts, a header without a colon, a negative length and a
  // chunk size that is not hexadecimal.
  for (const std::string request : {"NONSENSE\r\n\r\n", "GET / HTTP/1.1\r\nno colon here\r\n\r\n",
                                    "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
                                    "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"}) {
    Client client(server.port());
    client.send(request);
    EXPECT_EQ(client.readResponse().status, 400) << request;
    EXPECT_TRUE(client.closedByServer()) << request;
  }
}

TEST(TestHttpServer, ServesAnotherConnectionWhileAStreamIsPaused) {
  TestHttpServer server;
  // The second piece is due only after ten minutes, so the ping can be answered in time only if
  // connections are served independently.
  server.route("GET", "/stream", Response::chunked({{"first\n"}, {"second\n", forever}}));
  server.route("GET", "/ping", Response::text("pong"));
  Client streaming(server.port());
  streaming.get("/stream");
  EXPECT_EQ(streaming.readHead().status, 200);
  // Having the first chunk in hand shows that the stream is under way before the ping is sent.
  EXPECT_EQ(streaming.readChunk(), "first\n");

  EXPECT_EQ(fetch(server, "/ping").body, "pong");

  server.stop();
  EXPECT_EQ(streaming.readChunk(), std::nullopt) << "stop cuts the paused stream";
  // Uses connectTo() directly, since a Client would throw on the refused connection.
  EXPECT_EQ(connectTo(server.port()), -1) << "a stopped server no longer listens";
}

TEST(TestHttpServer, StopsPromptlyWhateverItsClientsAreDoing) {
  struct Case {
    std::string name;
    std::string request;
    std::size_t requestsBeforeStop;
    bool viaDestructor;
  };
  // The count is the number of whole requests to wait for. The half-sent head follows one complete
  // request, hence 1; the half-sent body never becomes a complete request, hence 0.
  const Case cases[] = {
      {"response delayed before its head", "GET /delayed HTTP/1.1\r\n\r\n", 1, false},
      {"piece paused mid-stream", "GET /paused HTTP/1.1\r\n\r\n", 1, true},
      {"idle kept-alive connection", "GET /quick HTTP/1.1\r\n\r\n", 1, false},
      {"request head half sent", "GET /quick HTTP/1.1\r\n\r\nGET /qu", 1, true},
      {"request body half sent", "POST /quick HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc", 0, false},
      {"client no longer reading a large response", "GET /big HTTP/1.1\r\n\r\n", 1, false},
  };
  for (const Case& entry : cases) {
    // Held by pointer so that a case can destroy the server while its client is still connected.
    auto server = std::make_unique<TestHttpServer>();
    Response delayed = Response::text("late");
    delayed.delay = forever;
    server->route("GET", "/delayed", delayed);
    server->route("GET", "/paused", Response::chunked({{"a\n"}, {"b\n", forever}}));
    server->route("GET", "/quick", Response::text("quick"));
    // 64 << 20 is 67,108,864 bytes, far more than socket buffers usually take, so the server is
    // stuck writing while the client does not read.
    server->route("GET", "/big", Response::text(std::string(64 << 20, 'x')));
    Client client(server->port());
    client.send(entry.request);
    if (entry.requestsBeforeStop > 0) {
      // Makes sure the request has arrived before the stop; otherwise the server might be stopped
      // before it reaches the state under test.
      ASSERT_TRUE(server->waitForRequests(entry.requestsBeforeStop, 30s)) << entry.name;
    }
    if (entry.viaDestructor)
      server.reset();
    else
      server->stop();
    // Whatever arrived before the cut, the connection ends instead of hanging.
    client.readToClose();
    EXPECT_TRUE(client.closedByServer()) << entry.name;
  }
}

TEST(TestHttpServer, SurvivesClientsThatHangUpMidResponse) {
  TestHttpServer server;
  // After the first piece, 49 follow at 2 ms each, about 98 ms in all, so the server is still
  // sending when the client leaves and during the 50 ms sleep below.
  std::vector<Piece> paced(50, Piece{"x\n", 2ms});
  paced.front() = {"a\n"};
  server.route("GET", "/paced", Response::chunked(paced));
  // More than the socket buffers hold, so the server is still writing when the client goes away.
  server.route("GET", "/big", Response::chunked(std::vector<Piece>(64, Piece{std::string(1 << 20, 'x')})));
  server.route("GET", "/ping", Response::text("pong"));
  struct Case {
    std::string target;
    bool reset;  // close with a reset, leaving data unread; otherwise close cleanly with nothing unread
  };
  for (const Case& entry : {Case{"/paced", false}, Case{"/big", true}}) {
    Client client(server.port());
    client.get(entry.target);
    EXPECT_EQ(client.readHead().status, 200) << entry.target;
    if (entry.reset) {
      client.hangUp();
    } else {
      // Takes the first chunk out before closing, because Linux answers a close with unread data
      // by a reset, which is the other case.
      EXPECT_EQ(client.readChunk(), "a\n");
      client.close();
    }
    // Lets the server write into the closed connection (a write there must not raise SIGPIPE).
    std::this_thread::sleep_for(50ms);
    // A new connection that still gets its answer shows that the broken one did not take the
    // server down.
    EXPECT_EQ(fetch(server, "/ping").body, "pong") << entry.target;
  }
}

TEST(TestHttpServer, WaitsForRequestsAndReportsWhetherTheyCame) {
  TestHttpServer server;
  EXPECT_FALSE(server.waitForRequests(1, 1ms));
  // A request without a route counts as well.
  EXPECT_EQ(fetch(server, "/nothing").status, 404);
  EXPECT_TRUE(server.waitForRequests(1, 30s));
  // The number is a total since the server started, not a count of new arrivals: one request came,
  // so waiting for 2 runs out.
  EXPECT_FALSE(server.waitForRequests(2, 1ms));
}

TEST(TestHttpServer, ListensOnTheLoopbackAddressOnlyOnAnEphemeralPort) {
  TestHttpServer first;
  TestHttpServer second;
  ASSERT_NE(first.port(), 0);
  // Both servers are alive at once, so they cannot share a port.
  EXPECT_NE(first.port(), second.port());
  EXPECT_EQ(first.baseURL(), "http://127.0.0.1:" + std::to_string(first.port()));

  // The kernel's own table of listening sockets, so the check does not trust the server's word.
  char loopback[16];
  std::snprintf(loopback, sizeof loopback, "%08X", static_cast<unsigned>(htonl(INADDR_LOOPBACK)));
  char port[8];
  std::snprintf(port, sizeof port, "%04X", static_cast<unsigned>(first.port()));
  std::vector<std::string> listeners;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      // State 0A is a listening socket; connections in other states on the same port are passed
      // over. The colon ties the match to the whole port field.
      if (state == "0A" && local.ends_with(std::string(":") + port)) listeners.push_back(local);
    }
  }
  // Exactly one entry may remain. A socket listening on all IPv4 addresses would show 00000000
  // instead, and one on IPv6 would add a longer address from the second table.
  EXPECT_EQ(listeners, std::vector<std::string>{std::string(loopback) + ":" + port});
}

}  // namespace test_http_server_tests
