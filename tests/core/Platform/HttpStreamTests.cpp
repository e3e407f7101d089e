/*
 * Drives HttpStream against a TestHttpServer on this machine and checks the HttpUrl functions on
 * plain strings. Stream tests register canned replies by method and path, send a request, and
 * compare what the client got with what the server recorded. Constructing a stream gives the
 * status and headers, read() then hands out the body in pieces, and fetch() collects a whole
 * reply. Failures arrive as an HttpError whose kind is checked, except that malformed headers,
 * methods and connect addresses throw std::invalid_argument. Cancelling runs through a stop token
 * given at construction.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Platform/HttpError.hpp"
#include "Platform/HttpStream.hpp"
#include "Platform/HttpUrl.hpp"
#include "support/TestHttpServer.hpp"

namespace http_stream_tests {

using namespace std::chrono_literals;
using namespace sundrelane;
using orvik::test::Piece;
using orvik::test::Response;
using orvik::test::TestHttpServer;

namespace {

// A pause that only the server's stop() cuts short.
constexpr auto forever = std::chrono::milliseconds(10min);

// Loopback sessions never use a proxy, whatever the environment says.
HttpSession localSession() {
  HttpSession session;
  // Long compared with a local reply, so that a slow machine does not cause false failures. The
  // timeout test sets a shorter one on its request.
  session.requestTimeout = 30s;
  session.useProxy = false;
  return session;
}

// The path must begin with a slash, as it is simply joined to the base URL. The method stays at
// its default, which the GET routes below rely on.
HttpRequest get(const TestHttpServer& server, const std::string& path) {
  HttpRequest request;
  request.url = server.baseURL() + path;
  return request;
}

// Turns the expected exception into a value to compare. Exceptions of other types pass through and
// fail the test in GoogleTest itself.
HttpError::Case failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const HttpError& error) {
    return error.kind();
  }
  ADD_FAILURE() << "no HttpError";
  // Only satisfies the return type. The test has already failed on the line above, even where
  // transport happens to be the expected kind.
  return HttpError::Case::transport;
}

}  // namespace

TEST(HttpStream, FetchesStatusHeadersAndBody) {
  TestHttpServer server;
  // An unusual success status shows that the number comes from the reply and is not assumed to be
  // 200.
  server.route("GET", "/hello", Response::text("hi there", "text/plain", 203).with("X-Answer", "42"));
  const HttpResponse response = HttpStream::fetch(localSession(), get(server, "/hello"));
  EXPECT_EQ(response.status, 203);
  EXPECT_EQ(response.body, "hi there");
  // Looked up in another case than it was sent, because header names ignore case.
  EXPECT_EQ(response.header("x-answer"), "42");
  EXPECT_EQ(response.header("Content-Type"), "text/plain");
}

TEST(HttpStream, SendsMethodHeadersAndBodyAsGiven) {
  struct Case {
    std::string method;
    std::optional<std::string> body;
    std::vector<HttpHeader> headers;
  };
  const std::vector<Case> cases = {
      {"GET", std::nullopt, {{"Accept", "application/json"}}},
      {"POST", R"({"a":1})", {{"Content-Type", "application/json"}, {"Authorization", "Bearer x"}}},
      {"POST", std::string(5000, 'b'), {}},  // large enough that libcurl would otherwise ask to continue
      {"POST", std::nullopt, {}},
      {"PUT", "put body", {{"Content-Type", "text/plain"}}},
      {"DELETE", std::nullopt, {{"X-Empty", ""}}},
  };
  TestHttpServer server;
  server.route("*", "/echo", Response::text("ok"));
  for (const Case& c : cases) {
    HttpRequest request = get(server, "/echo");
    request.method = c.method;
    request.body = c.body;
    request.headers = c.headers;
    EXPECT_EQ(HttpStream::fetch(localSession(), request).status, 200) << c.method;
    const auto received = server.requests().back();
    EXPECT_EQ(received.method, c.method);
    EXPECT_EQ(received.body, c.body.value_or(""));
    // A missing header would be nullopt and so differ from the "" expected for X-Empty. libcurl
    // drops a header given as "Name:" and sends an empty one only when it is written as "Name;".
    for (const HttpHeader& header : c.headers) EXPECT_EQ(received.header(header.name), header.value) << header.name;
    EXPECT_FALSE(received.header("Expect").has_value()) << c.method;
    // libcurl adds a form content type to a POST by itself, so its absence has to be checked when
    // the caller gave none.
    if (!findHeader(c.headers, "Content-Type")) {
      EXPECT_FALSE(received.header("Content-Type").has_value()) << c.method;
    }
    EXPECT_FALSE(received.header("Cookie").has_value());
  }
}

TEST(HttpStream, GivesTheStatusBeforeTheBodyAndPiecesAsTheyArrive) {
  TestHttpServer server;
  // After the first piece the server pauses for 10 minutes, so the body is still open while the
  // status, headers and first piece are checked, and "never" is not reached.
  server.route("GET", "/slow", Response::chunked({{"first\n"}, {"", forever}, {"never\n"}}));
  std::stop_source stop;
  HttpStream stream(localSession(), get(server, "/slow"), stop.get_token());
  EXPECT_EQ(stream.status(), 200);
  EXPECT_EQ(stream.header("Transfer-Encoding"), "chunked");
  EXPECT_EQ(stream.read(), "first\n");
  stop.request_stop();
  // The stop was requested before this read, which must fail at once and not wait for the paused
  // server.
  EXPECT_EQ(failureOf([&] { stream.read(); }), HttpError::Case::cancelled);
}

// Here the stop comes from another thread while read() is already waiting or about to, so the
// token must be able to wake a blocked transfer.
TEST(HttpStream, StopDuringAStalledReadEndsItWithCancellation) {
  TestHttpServer server;
  server.route("GET", "/stall", Response::chunked({{"piece"}, {"", forever}}));
  std::stop_source stop;
  std::promise<void> gotFirst;
  auto reader = std::async(std::launch::async, [&] {
    HttpStream stream(localSession(), get(server, "/stall"), stop.get_token());
    std::vector<std::string> pieces;
    try {
      while (auto piece = stream.read()) {
        pieces.push_back(*piece);
        // Only for the first piece, because setting a promise twice throws.
        if (pieces.size() == 1) gotFirst.set_value();
      }
    } catch (const HttpError& error) {
      return std::make_pair(pieces, error.kind());
    }
    // Reached only if the body ends without an error. The kind differs from cancelled, so the
    // expectation below then fails.
    return std::make_pair(pieces, HttpError::Case::transport);
  });
  // Holds the stop back until a piece has arrived. An earlier one could cancel the request before
  // there was anything to read.
  gotFirst.get_future().wait();
  stop.request_stop();
  const auto [pieces, ending] = reader.get();
  EXPECT_EQ(pieces, std::vector<std::string>{"piece"});
  EXPECT_EQ(ending, HttpError::Case::cancelled);
}

TEST(HttpStream, AStopBeforeSendingSendsNothing) {
  TestHttpServer server;
  server.route("GET", "/x", Response::text("x"));
  std::stop_source stop;
  stop.request_stop();
  // The constructor itself throws, since it is what sends the request and waits for the status.
  EXPECT_EQ(failureOf([&] { HttpStream(localSession(), get(server, "/x"), stop.get_token()); }),
            HttpError::Case::cancelled);
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpStream, ReturnsRedirectsUnlessTheSessionFollowsThem) {
  TestHttpServer server;
  server.route("GET", "/old", Response::redirect(302, "/new"));
  server.route("GET", "/new", Response::text("moved here"));

  const HttpResponse kept = HttpStream::fetch(localSession(), get(server, "/old"));
  EXPECT_EQ(kept.status, 302);
  EXPECT_EQ(kept.header("Location"), "/new");
  // One recorded request proves that "/new" was never asked for.
  EXPECT_EQ(server.requests().size(), 1u);

  HttpSession following = localSession();
  following.followRedirects = true;
  const HttpResponse followed = HttpStream::fetch(following, get(server, "/old"));
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "moved here");
  // Only the headers of the last reply are kept. The Location of the 302 must not leak into the
  // final response.
  EXPECT_FALSE(followed.header("Location").has_value());

  // Redirects to itself, so following it would never end without the limit of 3.
  server.route("GET", "/loop", Response::redirect(307, "/loop"));
  following.maxRedirects = 3;
  EXPECT_EQ(failureOf([&] { HttpStream::fetch(following, get(server, "/loop")); }), HttpError::Case::tooManyRedirects);
}

TEST(HttpStream, AConnectionClosedEarlyFailsAfterThePiecesThatCame) {
  TestHttpServer server;
  Response cut = Response::chunked({{"one\n"}, {"two\n"}, {"three\n"}});
  // The server hangs up after one piece and never sends the closing zero-length chunk. That is how
  // the client can tell a cut body from a finished one.
  cut.dropAfter = 1;
  server.route("GET", "/cut", cut);
  HttpStream stream(localSession(), get(server, "/cut"));
  EXPECT_EQ(stream.read(), "one\n");
  EXPECT_EQ(failureOf([&] { stream.read(); }), HttpError::Case::connectionLost);
}

TEST(HttpStream, GivesUpOnAReplyIdleForItsTimeout) {
  TestHttpServer server;
  server.route("GET", "/stall", Response::chunked({{"start"}, {"", forever}}));
  HttpRequest request = get(server, "/stall");
  // Overrides the 30 seconds of the session. The first piece arrives in time, so it is the silence
  // after it that runs into the limit.
  request.timeout = 1s;
  HttpStream stream(localSession(), request);
  EXPECT_EQ(stream.read(), "start");
  EXPECT_EQ(failureOf([&] { stream.read(); }), HttpError::Case::timedOut);
}

TEST(HttpStream, RefusesABodyLargerThanAllowed) {
  TestHttpServer server;
  server.route("GET", "/big", Response::text(std::string(100, 'x')));
  HttpRequest request = get(server, "/big");
  // The limit is inclusive: a body of 100 bytes passes with 100 and fails with 99.
  request.maxBodyBytes = 100;
  EXPECT_EQ(HttpStream::fetch(localSession(), request).body.size(), 100u);
  request.maxBodyBytes = 99;
  EXPECT_EQ(failureOf([&] { HttpStream::fetch(localSession(), request); }), HttpError::Case::tooLarge);
}

TEST(HttpStream, ReadsALargeBodyWhole) {
  std::string body;
  // Counting numbers make nearly every stretch of the body different, so a lost, repeated or
  // swapped piece changes the result, which a run of one letter could hide.
  for (int i = 0; body.size() < 3'000'000; ++i) body += std::to_string(i) + ",";
  TestHttpServer server;
  server.route("GET", "/large", Response::text(body));
  EXPECT_EQ(HttpStream::fetch(localSession(), get(server, "/large")).body, body);
}

TEST(HttpStream, ReportsARefusedConnection) {
  std::string url;
  {
    // The server lives only long enough to learn a port that was free. Once the scope ends nothing
    // listens there, and the connection is refused.
    TestHttpServer gone;
    url = gone.baseURL() + "/x";
  }
  HttpRequest request;
  request.url = url;
  EXPECT_EQ(failureOf([&] { HttpStream::fetch(localSession(), request); }), HttpError::Case::cannotConnect);
}

TEST(HttpStream, RefusesMalformedRequestsWithoutEchoingHeaderValues) {
  TestHttpServer server;
  const std::string secret = "sk-secret-value";
  struct Case {
    const char* name;
    HttpRequest request;
  };
  HttpRequest base = get(server, "/x");
  std::vector<Case> cases;
  cases.push_back({"line feed in a value", base});
  // Sent as it stands, the line break would end this header and start a second one of the value's
  // choosing.
  cases.back().request.headers = {{"Authorization", secret + "\r\nX-Injected: 1"}};
  cases.push_back({"name that is no token", base});
  cases.back().request.headers = {{"Bad Name", secret}};
  cases.push_back({"method that is no token", base});
  // The space would split the request line and turn the rest into a different target.
  cases.back().request.method = "GET /other";
  cases.push_back({"connect address that is a name", base});
  // The connect address has to be numeric. A name would need a lookup, which giving an address is
  // meant to avoid.
  cases.back().request.connectAddress = "localhost";
  for (const Case& c : cases) {
    try {
      HttpStream::fetch(localSession(), c.request);
      ADD_FAILURE() << c.name;
    } catch (const std::invalid_argument& error) {
      // Error texts often end up in logs, so they may describe the fault but must not quote the
      // header's value.
      EXPECT_EQ(std::string(error.what()).find(secret), std::string::npos) << c.name;
    }
  }
  // A bad URL is reported as an HttpError, unlike the malformed parts above, so both ways of
  // failing are covered.
  for (const char* url : {"ftp://127.0.0.1/x", "not a url", "http://", "file:///etc/passwd"}) {
    HttpRequest request;
    request.url = url;
    EXPECT_EQ(failureOf([&] { HttpStream::fetch(localSession(), request); }), HttpError::Case::badURL) << url;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpStream, ConnectsToTheGivenAddressAndKeepsTheHostName) {
  TestHttpServer server;
  server.route("GET", "/named", Response::text("ok"));
  HttpRequest request;
  // The .test domain is reserved and has no public address, so the fetch can succeed only by using
  // connectAddress. The Host header must still carry the name and port from the URL.
  request.url = "http://model.test:" + std::to_string(server.port()) + "/named";
  request.connectAddress = "127.0.0.1";
  EXPECT_EQ(HttpStream::fetch(localSession(), request).body, "ok");
  EXPECT_EQ(server.requests().at(0).header("Host"), "model.test:" + std::to_string(server.port()));
}

TEST(HttpStream, UsesNoProxyWhenTheSessionSaysSo) {
  TestHttpServer target;
  TestHttpServer proxy;
  target.route("GET", "/direct", Response::text("direct"));
  proxy.route("*", "/", Response::text("via proxy"), TestHttpServer::Match::prefix);
  proxy.route("*", "http://", Response::text("via proxy"), TestHttpServer::Match::prefix);
  const char* saved = std::getenv("http_proxy");
  // Copied before the variable is changed, since setenv may overwrite the text that getenv
  // returned.
  const std::string savedValue = saved ? saved : "";
  ::setenv("http_proxy", proxy.baseURL().c_str(), 1);
  HttpResponse response;
  // The macro catches a failed fetch, so that the next line still puts the variable back for later
  // tests.
  EXPECT_NO_THROW(response = HttpStream::fetch(localSession(), get(target, "/direct")));
  if (saved) ::setenv("http_proxy", savedValue.c_str(), 1); else ::unsetenv("http_proxy");
  EXPECT_EQ(response.body, "direct");
  EXPECT_TRUE(proxy.requests().empty());
}

TEST(HttpUrl, TakesApartAndRebuildsURLs) {
  EXPECT_EQ(HttpUrl::host("http://localhost:11434/api"), "localhost");
  // The brackets of an IPv6 address stay part of the host, so the result can be passed to
  // withHost() unchanged.
  EXPECT_EQ(HttpUrl::host("http://[::1]:8080/"), "[::1]");
  EXPECT_EQ(HttpUrl::host("https://user:pw@Example.COM/x?q=1#f"), "Example.COM");
  EXPECT_EQ(HttpUrl::port("http://localhost:11434/api"), 11434);
  // A port that is not written stays absent; the default of 80 is not filled in.
  EXPECT_EQ(HttpUrl::port("http://localhost/api"), std::nullopt);
  for (const char* bad : {"", "localhost:11434", "ftp://host/x", "http://", "mailto:a@b.c"})
    EXPECT_EQ(HttpUrl::host(bad), std::nullopt) << bad;

  EXPECT_EQ(HttpUrl::withHost("http://localhost:11434/api/x?y=1", "127.0.0.1"), "http://127.0.0.1:11434/api/x?y=1");
  EXPECT_EQ(HttpUrl::withHost("http://localhost:11434/api", "[::1]"), "http://[::1]:11434/api");

  EXPECT_EQ(HttpUrl::appendingPath("http://127.0.0.1:11434", "api/chat"), "http://127.0.0.1:11434/api/chat");
  // With or without a slash at the end of the base, exactly one stands at the join. In the next
  // check the path goes in before the query, not after it.
  EXPECT_EQ(HttpUrl::appendingPath("http://127.0.0.1:11434/", "api/chat"), "http://127.0.0.1:11434/api/chat");
  EXPECT_EQ(HttpUrl::appendingPath("http://h:1/v1?k=2", "models"), "http://h:1/v1/models?k=2");
}

TEST(HttpUrl, PuttingBackTheSameHostChangesNothing) {
  // In a URL the "%" before an IPv6 zone is written as "%25". host() gives back the plain "%", so
  // withHost() has to encode it again for the round trip to hold.
  for (const char* url : {"http://[fe80::1%25eth0]/", "http://[fe80::1%25eth0]:8080/api?q=1", "http://[::1]:8080/",
                          "https://Example.COM/x", "http://127.0.0.1/"}) {
    const std::optional<std::string> host = HttpUrl::host(url);
    ASSERT_TRUE(host.has_value()) << url;
    const std::optional<std::string> rebuilt = HttpUrl::withHost(url, *host);
    ASSERT_TRUE(rebuilt.has_value()) << url;
    EXPECT_EQ(HttpUrl::host(*rebuilt), host) << url << " gave " << *rebuilt;
    EXPECT_EQ(HttpUrl::port(*rebuilt), HttpUrl::port(url)) << url;
  }
  EXPECT_EQ(HttpUrl::host("http://[fe80::1%25eth0]/"), "[fe80::1%eth0]");
  EXPECT_EQ(HttpUrl::withHost("http://[fe80::1%25eth0]/", "[fe80::1%eth0]"), "http://[fe80::1%25eth0]/");
  // A new host without a zone drops the old zone.
  EXPECT_EQ(HttpUrl::withHost("http://[fe80::1%25eth0]:9/", "[::1]"), "http://[::1]:9/");
  // The zone comes in as "%wlan0" and is written as "%25wlan0", while the port of the old URL
  // stays.
  EXPECT_EQ(HttpUrl::withHost("http://localhost:9/", "[fe80::2%wlan0]"), "http://[fe80::2%25wlan0]:9/");
}

TEST(HttpUrl, NeedsTwoSlashesAfterTheScheme) {
  // Lenient URL parsers repair such input and would take the host from it, so these forms must be
  // refused before that can happen.
  for (const char* bad : {"http:/example.com", "https:/example.com/x", "http:example.com", "HTTP:/example.com",
                          "http:\\\\example.com"})
    EXPECT_FALSE(HttpUrl::isValid(bad)) << bad;
  for (const char* good : {"http://example.com", "HTTPS://example.com/x", "http://[::1]/"})
    EXPECT_TRUE(HttpUrl::isValid(good)) << good;
}

TEST(HttpUrl, ResolvesReferencesAgainstABase) {
  // Each entry holds the base, the reference and the result. For "../up" the last part "feed" is
  // dropped, ".." removes "sub", and "/dir/up" remains. The scheme comes out in lower case while
  // the host keeps its spelling. A base that is no URL, or a result that is not http or https with
  // a host, gives nullopt.
  const std::vector<std::tuple<const char*, const char*, std::optional<std::string>>> cases = {
      {"https://a.example/dir/feed", "/other", "https://a.example/other"},
      {"https://a.example/dir/feed", "next", "https://a.example/dir/next"},
      {"https://a.example/dir/sub/feed", "../up", "https://a.example/dir/up"},
      {"https://a.example:8443/x", "?page=2", "https://a.example:8443/x?page=2"},
      {"https://a.example/x", "//b.example/y", "https://b.example/y"},
      {"https://a.example/x", "http://b.example/y", "http://b.example/y"},
      {"https://a.example/x", "HTTPS://B.example/y", "https://B.example/y"},
      {"https://a.example/x", "ftp://b.example/y", std::nullopt},
      {"https://a.example/x", "javascript:alert(1)", std::nullopt},
      {"https://a.example/x", "https://", std::nullopt},
      {"not a url", "/x", std::nullopt},
  };
  for (const auto& [base, reference, expected] : cases)
    EXPECT_EQ(HttpUrl::resolving(base, reference), expected) << base << " + " << reference;
}

TEST(HttpUrl, SeesUserNamesAndPasswords) {
  // A password without a user name counts as well. An "@" in the path does not, and text that is
  // no URL gives false.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"https://example.com/feed", false},  {"https://me@example.com/", true},
      {"https://me:pw@example.com/", true}, {"https://:pw@example.com/", true},
      {"https://example.com/@x", false},    {"not a url", false},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(HttpUrl::hasUserInfo(url), expected) << url;
}

}  // namespace http_stream_tests
