#pragma once

// A scripted HTTP/1.1 server on the loopback address, standing in for model servers and feed sites in tests.
//
//   using namespace std::chrono_literals;
//   TestHttpServer server;
//   server.route("POST", "/api/chat", Response::chunked({{"{\"a\":1}\n"}, {"{\"done\":true}\n", 50ms}}));
//   server.route("GET", "/feed.xml", Response::text("<rss/>", "application/rss+xml"));
//   ... point the code under test at server.baseURL() ...
//   ASSERT_TRUE(server.waitForRequests(1, 5s));
//   EXPECT_EQ(server.requests()[0].header("content-type"), "application/json");
//
// It listens on 127.0.0.1 only, on a port the system picks, and serves each connection on its own thread
// (keep-alive included), so a test may hold a stream open while other requests are answered. stop() and the
// destructor end every connection promptly, even one in the middle of a paused response.
//
// TestHttpServer server(TestHttpServer::Transport::tls) speaks HTTPS instead, with a certificate for
// 127.0.0.1 signed by a throwaway certificate authority made when the test program first needs it; only a
// client told to trust certificateAuthority() accepts it (HttpSession::trustedCertificates).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvik::test {

struct Header {
  std::string name;
  std::string value;
  bool operator==(const Header&) const = default;
};

// One request as it arrived; the body is decoded when it came chunked.
struct Request {
  std::string method;
  std::string target;   // path with query, as sent
  std::string version;  // "HTTP/1.1"
  std::vector<Header> headers;
  std::string body;

  // The target without its query.
  std::string path() const;
  // The value of the first header of that name, compared without regard to case; nullopt when absent.
  std::optional<std::string> header(std::string_view name) const;

  bool operator==(const Request&) const = default;
};

// Readable test failure output.
void PrintTo(const Header& header, std::ostream* out);
void PrintTo(const Request& request, std::ostream* out);

// One part of a streamed body, written after waiting `pause`. An empty piece writes nothing (it only waits).
struct Piece {
  std::string data;
  std::chrono::milliseconds pause{0};
  bool operator==(const Piece&) const = default;
};

struct Response {
  enum class Framing {
    contentLength,  // `body` with a Content-Length header
    chunked,        // each of `pieces` as its own chunk, then the closing chunk
    raw             // `pieces` written byte for byte with no status line or headers, then the connection closes
  };

  int status = 200;
  std::string reason;           // empty: the usual phrase for `status`
  std::vector<Header> headers;  // sent as given; Content-Length or Transfer-Encoding is added when missing
  Framing framing = Framing::contentLength;
  std::string body;
  std::vector<Piece> pieces;
  // Close the connection after this many pieces, leaving the body unfinished.
  std::optional<std::size_t> dropAfter;
  // Wait this long before writing anything at all.
  std::chrono::milliseconds delay{0};

  static Response text(std::string body, std::string contentType = "text/plain; charset=utf-8", int status = 200);
  static Response chunked(std::vector<Piece> pieces, std::string contentType = "application/x-ndjson");
  static Response raw(std::string bytes);
  static Response redirect(int status, std::string location);

  // Adds a header and returns this response, for chaining on the factories above.
  Response& with(std::string name, std::string value);

  bool operator==(const Response&) const = default;
};

class TestHttpServer {
 public:
  using Handler = std::function<Response(const Request&)>;

  enum class Match {
    exact,          // the whole target, query included
    ignoringQuery,  // the target without its query
    prefix          // the target starts with the route's path
  };

  enum class Transport { plain, tls };

  // Binds 127.0.0.1 on a port of the system's choosing and starts serving.
  // Throws std::system_error when the socket cannot be made, bound or listened on, and std::runtime_error
  // when the TLS certificates cannot be made.
  explicit TestHttpServer(Transport transport = Transport::plain);
  // Calls stop().
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  // Answers requests with this method ("*" for any) and path. The route added last wins when several match;
  // a request that no route matches gets 404. A handler runs on the connection's thread and may be called
  // from several threads at once; an exception from it answers 500. Any thread.
  void route(std::string method, std::string path, Response response, Match match = Match::exact);
  void route(std::string method, std::string path, Handler handler, Match match = Match::exact);

  std::uint16_t port() const noexcept { return port_; }
  // "http://127.0.0.1:PORT" ("https://" for TLS), without a trailing slash.
  std::string baseURL() const;

  // The PEM certificate of the authority that signs every TLS server's certificate; the same for the whole
  // test program, valid from an hour ago for a week.
  static const std::string& certificateAuthority();

  // Every request received so far, in the order they were read. Any thread.
  std::vector<Request> requests() const;
  // Waits until at least `count` requests were received or `timeout` passed; true when they were. Any thread.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

  // Stops listening (later connections are refused), cuts every open connection, paused responses included,
  // and joins all threads. Recorded requests stay readable. Idempotent; call it from one thread only.
  void stop();

 private:
  struct Route {
    std::string method;
    std::string path;
    Match match;
    Handler handler;
  };
  struct Worker {
    std::thread thread;
    bool finished = false;
  };

  void acceptLoop();
  void serve(int fd, std::list<Worker>::iterator self);
  bool readMore(int fd, std::string& buffer);
  std::optional<Request> readRequest(int fd, std::string& buffer);
  Response answer(const Request& request);
  bool respond(int fd, const Response& response);
  bool pause(std::chrono::milliseconds duration);

  Transport transport_;
  int listenFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::uint16_t port_ = 0;
  std::thread acceptThread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;  // a request arrived, or the server is stopping
  bool stopping_ = false;
  std::vector<Route> routes_;
  std::vector<Request> requests_;
  std::set<int> openFds_;
  std::list<Worker> workers_;
};

}  // namespace orvik::test
