#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "Feeds/FeedFetcher.hpp"
#include "Platform/NetworkGate.hpp"
#include "support/TestHttpServer.hpp"

namespace feed_fetcher_tests {

using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::Piece;
using orvik::test::Response;
using orvik::test::TestHttpServer;
using Case = FeedFetchError::Case;

namespace {

const std::string kFeed =
    "<rss version=\"2.0\"><channel><title>Loopback</title><item><title>One</title></item></channel></rss>";

// A feed of exactly `size` bytes: kFeed followed by a comment as long as needed.
std::string feedOfSize(std::size_t size) {
  const std::size_t padding = size - kFeed.size() - 7;
  std::string body = kFeed + "<!--" + std::string(padding, 'x') + "-->";
  if (body.size() != size) throw std::logic_error("feed size");
  return body;
}

std::string gzipped(std::string_view data) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib");
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("zlib");
  return out;
}

std::vector<Piece> piecesOf(const std::string& body, std::size_t size = 65536) {
  std::vector<Piece> pieces;
  for (std::size_t at = 0; at < body.size(); at += size) pieces.push_back({body.substr(at, size)});
  return pieces;
}

// A fetcher with the standard settings that trusts the loopback server's throwaway authority.
FeedFetcher trustingFetcher(std::function<void(FeedFetchConfiguration&)> adjust = {}) {
  return FeedFetcher([adjust] {
    FeedFetchConfiguration configuration = FeedFetcher::standardConfiguration();
    configuration.session.trustedCertificates = TestHttpServer::certificateAuthority();
    if (adjust) adjust(configuration);
    return configuration;
  });
}

// The error `action` ends with, or nothing when it succeeded.
template <typename Action>
std::optional<FeedFetchError> errorOf(Action&& action) {
  try {
    action();
    return std::nullopt;
  } catch (const FeedFetchError& error) {
    return error;
  }
}

std::optional<FeedFetchError> failureOf(const FeedFetcher& fetcher, const std::string& url, std::stop_token stop = {}) {
  return errorOf([&] { fetcher.fetch(url, stop); });
}

class FeedFetcherTest : public ::testing::Test {
 protected:
  TestHttpServer server{TestHttpServer::Transport::tls};
  void TearDown() override { NetworkGate::shared().configure(false, VPNStatus::unknown); }
};

}  // namespace

TEST(FeedFetchError, Sentences) {
  const std::vector<std::pair<FeedFetchError, std::string>> cases = {
      {FeedFetchError::badStatus(404), "The site answered with an error (404)."},
      {FeedFetchError::network("The request timed out."), "Couldn\u2019t reach the feed: The request timed out."},
      {FeedFetchError(Case::invalidAddress), "That doesn\u2019t look like a web address."},
      {FeedFetchError(Case::notHTTPS),
       "Orvik only reads feeds over a secure (https) connection. Try the https version of the address."},
      {FeedFetchError(Case::tooLarge), "That feed is too large to read safely."},
      {FeedFetchError(Case::tooManyRedirects), "The address sent Orvik around too many times."},
      {FeedFetchError(Case::redirectedToInsecure),
       "The address tried to send Orvik to an insecure (http) page, so it was stopped."},
      {FeedFetchError(Case::notAFeed), "That address did not return an RSS or Atom feed."},
      {FeedFetchError(Case::blockedByKillSwitch),
       "The VPN kill switch is on and the system does not report a VPN connection, so Orvik is not making "
       "internet connections. Connect your VPN, or turn the kill switch off in Settings."},
  };
  for (const auto& [error, sentence] : cases) EXPECT_EQ(error.what(), sentence);
}

TEST(FeedFetcher, ValidatesTypedAddresses) {
  const std::vector<std::pair<std::string, std::variant<std::string, Case>>> cases = {
      {"https://example.com/feed.xml", std::string("https://example.com/feed.xml")},
      {"example.com/feed.xml", std::string("https://example.com/feed.xml")},
      {"HTTPS://example.com/feed", std::string("HTTPS://example.com/feed")},
      {"  \n https://example.com/feed \n", std::string("https://example.com/feed")},
      {"https://127.0.0.1:8443/feed", std::string("https://127.0.0.1:8443/feed")},
      {"https://192.168.1.20/rss", std::string("https://192.168.1.20/rss")},
      {"", Case::invalidAddress},
      {" \n ", Case::invalidAddress},
      {"https://example.com/my feed", Case::invalidAddress},
      {"example .com", Case::invalidAddress},
      {"http://example.com/feed", Case::notHTTPS},
      {"HTTP://example.com/feed", Case::notHTTPS},
      {"http://", Case::invalidAddress},
      {"https://", Case::invalidAddress},
      {"ftp://example.com/feed", Case::invalidAddress},
      {"feed://example.com/rss", Case::invalidAddress},
      {"https://user@example.com/feed", Case::invalidAddress},
      {"https://user:secret@example.com/feed", Case::invalidAddress},
      {"https://:secret@example.com/feed", Case::invalidAddress},
  };
  for (const auto& [text, expected] : cases) {
    if (const auto* url = std::get_if<std::string>(&expected)) {
      EXPECT_EQ(FeedFetcher::validate(text), *url) << '"' << text << '"';
    } else {
      const auto failure = errorOf([&] { FeedFetcher::validate(text); });
      ASSERT_TRUE(failure.has_value()) << '"' << text << '"';
      EXPECT_EQ(failure->kind(), std::get<Case>(expected)) << '"' << text << '"';
    }
  }
}

TEST_F(FeedFetcherTest, FetchesWithItsOwnHeadersOnly) {
  server.route("GET", "/feed.xml", Response::text(kFeed, "application/rss+xml"));
  const ParsedFeed feed = trustingFetcher().fetch(server.baseURL() + "/feed.xml");
  EXPECT_EQ(feed.title, "Loopback");
  ASSERT_EQ(feed.items.size(), 1u);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Accept"),
            "application/rss+xml, application/atom+xml, application/xml;q=0.9, text/xml;q=0.8");
  EXPECT_EQ(requests[0].header("User-Agent"), "Orvik");
  EXPECT_EQ(requests[0].header("Referer"), std::nullopt);
  EXPECT_EQ(requests[0].header("Cookie"), std::nullopt);
}

TEST_F(FeedFetcherTest, FollowsThreeHttpsRedirectsWithoutRefererOrCookies) {
  server.route("GET", "/r1", Response::redirect(302, "/r2").with("Set-Cookie", "session=1"));
  server.route("GET", "/r2", Response::redirect(301, server.baseURL() + "/dir/r3"));
  server.route("GET", "/dir/r3", Response::redirect(307, "../r4"));
  server.route("GET", "/r4", Response::text(kFeed, "application/rss+xml"));
  EXPECT_EQ(trustingFetcher().fetch(server.baseURL() + "/r1").title, "Loopback");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[3].target, "/r4");
  for (const auto& request : requests) {
    EXPECT_EQ(request.header("Referer"), std::nullopt) << request.target;
    EXPECT_EQ(request.header("Cookie"), std::nullopt) << request.target;
  }
}

TEST_F(FeedFetcherTest, RefusesAFourthRedirect) {
  for (int hop = 1; hop <= 4; ++hop)
    server.route("GET", "/s" + std::to_string(hop), Response::redirect(302, "/s" + std::to_string(hop + 1)));
  server.route("GET", "/s5", Response::text(kFeed, "application/rss+xml"));
  const auto failure = failureOf(trustingFetcher(), server.baseURL() + "/s1");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, FeedFetchError(Case::tooManyRedirects));
  EXPECT_EQ(server.requests().size(), 4u) << "the fourth redirect's target is never asked for";
}

TEST_F(FeedFetcherTest, RefusesRedirectsToAnythingButHttps) {
  TestHttpServer plain;
  plain.route("GET", "/feed.xml", Response::text(kFeed, "application/rss+xml"));
  server.route("GET", "/to-http", Response::redirect(302, plain.baseURL() + "/feed.xml"));
  server.route("GET", "/to-ftp", Response::redirect(302, "ftp://127.0.0.1/feed.xml"));
  server.route("GET", "/to-nothing", Response::redirect(302, "https://"));
  for (const char* path : {"/to-http", "/to-ftp", "/to-nothing"}) {
    const auto failure = failureOf(trustingFetcher(), server.baseURL() + path);
    ASSERT_TRUE(failure.has_value()) << path;
    EXPECT_EQ(*failure, FeedFetchError(Case::redirectedToInsecure)) << path;
  }
  EXPECT_TRUE(plain.requests().empty());
}

TEST_F(FeedFetcherTest, AnswersThatAreNoFeed) {
  struct Row {
    const char* name;
    Response response;
    FeedFetchError expected;
  };
  const std::vector<Row> rows = {
      {"404", Response::text("gone", "text/plain", 404), FeedFetchError::badStatus(404)},
      {"500", Response::text("oops", "text/plain", 500), FeedFetchError::badStatus(500)},
      {"a redirect without a place", Response::text("", "text/plain", 302), FeedFetchError::badStatus(302)},
      {"a 200 with HTML", Response::text("<!DOCTYPE html><html><body><p>Hello</p></body></html>", "text/html"),
       FeedFetchError(Case::notAFeed)},
      {"a 200 with nothing", Response::text("", "application/rss+xml"), FeedFetchError(Case::notAFeed)},
      {"a connection dropped mid-body",
       [] {
         Response r = Response::chunked({{"<rss><channel>"}, {"<title>never</title>"}}, "application/rss+xml");
         r.dropAfter = 1;
         return r;
       }(),
       FeedFetchError::network("The connection was lost before the reply was complete.")},
  };
  for (const Row& row : rows) {
    const std::string path = "/" + std::to_string(&row - rows.data());
    server.route("GET", path, row.response);
    const auto failure = failureOf(trustingFetcher(), server.baseURL() + path);
    ASSERT_TRUE(failure.has_value()) << row.name;
    EXPECT_EQ(*failure, row.expected) << row.name << ": " << failure->what();
  }
}

TEST_F(FeedFetcherTest, CountsBodyBytesAsTheyArrive) {
  const std::string exact = feedOfSize(FeedFetcher::maxBytes);
  const std::string over = feedOfSize(FeedFetcher::maxBytes + 1);
  const auto chunked = [](const std::string& body) { return Response::chunked(piecesOf(body), "application/rss+xml"); };
  const auto compressed = [](const std::string& body) {
    return Response::text(gzipped(body), "application/rss+xml").with("Content-Encoding", "gzip");
  };
  struct Row {
    const char* name;
    Response response;
    bool parses;
  };
  const std::vector<Row> rows = {
      {"exactly the limit, with its length", Response::text(exact, "application/rss+xml"), true},
      {"one byte over, with its length", Response::text(over, "application/rss+xml"), false},
      {"exactly the limit, chunked", chunked(exact), true},
      {"one byte over, chunked", chunked(over), false},
      {"exactly the limit, compressed", compressed(exact), true},
      {"one byte over once decompressed", compressed(over), false},
      {"one byte over under a false smaller length", chunked(over).with("Content-Length", "100"), false},
      {"fifty megabytes of zeros in a small compressed body", compressed(std::string(50'000'000, '\0')), false},
  };
  for (const Row& row : rows) {
    const std::string path = "/" + std::to_string(&row - rows.data());
    server.route("GET", path, row.response);
    const auto failure = failureOf(trustingFetcher(), server.baseURL() + path);
    if (row.parses)
      EXPECT_EQ(failure, std::nullopt) << row.name << ": " << (failure ? failure->what() : "");
    else
      EXPECT_EQ(failure, FeedFetchError(Case::tooLarge)) << row.name << ": " << (failure ? failure->what() : "");
  }
}

TEST_F(FeedFetcherTest, TimeLimits) {
  std::vector<Piece> drip;
  for (int i = 0; i < 200; ++i) drip.push_back({" ", 50ms});
  Response slowDrip = Response::chunked(std::move(drip), "application/rss+xml");
  Response silent = Response::text(kFeed, "application/rss+xml");
  silent.delay = 60s;
  server.route("GET", "/drip", slowDrip);
  server.route("GET", "/silent", silent);
  const FeedFetcher fetcher = trustingFetcher([](FeedFetchConfiguration& c) {
    c.session.requestTimeout = 1s;
    c.session.resourceTimeout = 2s;
  });
  for (const char* path : {"/drip", "/silent"})
    EXPECT_EQ(failureOf(fetcher, server.baseURL() + path), FeedFetchError::network("The request timed out.")) << path;
}

TEST_F(FeedFetcherTest, TheGateStopsFetches) {
  server.route("GET", "/feed.xml", Response::text(kFeed, "application/rss+xml"));
  NetworkGate::shared().configure(true, VPNStatus::notConnected);
  EXPECT_EQ(failureOf(trustingFetcher(), server.baseURL() + "/feed.xml"), FeedFetchError(Case::blockedByKillSwitch));
  NetworkGate::shared().configure(true, VPNStatus::unknown);
  EXPECT_EQ(failureOf(trustingFetcher(), server.baseURL() + "/feed.xml"), FeedFetchError(Case::blockedByKillSwitch));
  EXPECT_TRUE(server.requests().empty()) << "nothing is sent while the gate blocks";

  NetworkGate::shared().configure(true, VPNStatus::connected);
  EXPECT_EQ(failureOf(trustingFetcher(), server.baseURL() + "/feed.xml"), std::nullopt);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(FeedFetcherTest, ClosingTheGateCutsAFetchUnderWay) {
  server.route("GET", "/hang", Response::chunked({{"<rss><channel>"}, {"</channel></rss>", 60s}}, "application/rss+xml"));
  const FeedFetcher fetcher = trustingFetcher();
  auto result = std::async(std::launch::async, [&] { return failureOf(fetcher, server.baseURL() + "/hang"); });
  ASSERT_TRUE(server.waitForRequests(1, 30s));
  NetworkGate::shared().configure(true, VPNStatus::notConnected);
  EXPECT_EQ(result.get(), FeedFetchError(Case::blockedByKillSwitch));
}

TEST_F(FeedFetcherTest, AStopRequestEndsAFetch) {
  server.route("GET", "/hang", Response::chunked({{"<rss><channel>"}, {"</channel></rss>", 60s}}, "application/rss+xml"));
  const FeedFetcher fetcher = trustingFetcher();
  std::stop_source stop;
  auto result = std::async(std::launch::async, [&] { return failureOf(fetcher, server.baseURL() + "/hang", stop.get_token()); });
  ASSERT_TRUE(server.waitForRequests(1, 30s));
  stop.request_stop();
  EXPECT_EQ(result.get(), FeedFetchError::network("The request was cancelled."));
}

TEST_F(FeedFetcherTest, ChecksOnlyTheSchemeAndTheCertificate) {
  server.route("GET", "/feed.xml", Response::text(kFeed, "application/rss+xml"));
  TestHttpServer plain;
  plain.route("GET", "/feed.xml", Response::text(kFeed, "application/rss+xml"));
  EXPECT_EQ(failureOf(trustingFetcher(), plain.baseURL() + "/feed.xml"), FeedFetchError(Case::notHTTPS));
  EXPECT_EQ(failureOf(trustingFetcher(), "/feed.xml"), FeedFetchError(Case::notHTTPS));
  EXPECT_TRUE(plain.requests().empty());

  // The standard settings trust only the system's authorities, so the throwaway one is refused.
  const auto untrusted = failureOf(FeedFetcher(), server.baseURL() + "/feed.xml");
  ASSERT_TRUE(untrusted.has_value());
  EXPECT_EQ(untrusted->kind(), Case::network) << untrusted->what();
}

}  // namespace feed_fetcher_tests
