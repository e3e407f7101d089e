/*
 * Runs SSE against a local HTTP server and checks the two ways streamLines can end. A 200 answer
 * comes back as a stream whose body is still unread, and forEachLine then cuts it into lines. The
 * error statuses tried here, and a redirect, become a thrown ProviderError that carries the status
 * and the start of the body. The request takes its address from the running server, so a test
 * creates the server and sets its route before it calls streamLines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Models/ProviderError.hpp"
#include "Models/SSE.hpp"
#include "support/TestHttpServer.hpp"

namespace sse_tests {

using namespace std::chrono_literals;
using namespace sundrelane;
using orvik::test::Response;
using orvik::test::TestHttpServer;

namespace {

HttpSession session() {
  HttpSession session;
  session.useProxy = false;
  return session;
}

HttpRequest post(const TestHttpServer& server) {
  HttpRequest request;
  request.method = "POST";
  request.url = server.baseURL() + "/v1/stream";
  request.body = "{}";
  return request;
}


// Takes the response by value, so the change stays in this copy. The chunked response below is
// built without a status, and this sets its 503.
Response withStatus(Response response, int status) {
  response.status = status;
  return response;
}

}  // namespace

TEST(SSE, TurnsAStatusOutside2xxIntoBadStatusWithTheStartOfTheBody) {
  struct Case {
    const char* name;
    Response response;
    ProviderError expected;
  };
  std::string longLine(2000, 'x');
  std::string hundreds;  // many lines of 100 characters each: reading stops after the sixth
  for (int i = 0; i < 20; ++i) hundreds += std::string(100, static_cast<char>('a' + i)) + "\n";
  // Five lines make exactly 500 characters, which is not yet past 500, so a sixth is read. The
  // expected body is therefore 600 characters, a to f, without the line ends.
  std::string firstSix;
  for (int i = 0; i < 6; ++i) firstSix += std::string(100, static_cast<char>('a' + i));
  std::string emoji;  // 501 characters of four bytes each: counted as characters, not bytes
  for (int i = 0; i < 501; ++i) emoji += "\U0001F600";

  const Case cases[] = {
      {"lines joined with nothing between them", Response::text("a\nb\r\nc\n", "text/plain", 401),
       ProviderError::badStatus(401, "abc")},
      {"an empty body", Response::text("", "text/plain", 500), ProviderError::badStatus(500, "")},
      {"one long line stays whole", Response::text(longLine, "text/plain", 429), ProviderError::badStatus(429, longLine)},
      {"many lines stop once past 500 characters", Response::text(hundreds, "text/plain", 429),
       ProviderError::badStatus(429, firstSix)},
      {"a streamed error body", withStatus(Response::chunked({{"{\"error\":"}, {"\"overloaded\"}\n"}}), 503),
       ProviderError::badStatus(503, "{\"error\":\"overloaded\"}")},
      {"characters, not bytes", Response::text(emoji + "\nmore\n", "text/plain", 400),
       ProviderError::badStatus(400, emoji)},
      {"a redirect is a bad status too", Response::redirect(302, "/elsewhere"), ProviderError::badStatus(302, "")},
  };
  for (const Case& c : cases) {
    // A new server for each case keeps the request count at the end of the loop to this case
    // alone.
    TestHttpServer server;
    server.route("POST", "/v1/stream", c.response);
    try {
      SSE::streamLines(session(), post(server));
      ADD_FAILURE() << c.name;
    } catch (const ProviderError& error) {
      EXPECT_EQ(error.status(), c.expected.status()) << c.name;
      EXPECT_EQ(error.body(), c.expected.body()) << c.name;
      EXPECT_EQ(error, c.expected) << c.name;
    }
    EXPECT_EQ(server.requests().size(), 1u) << c.name;
  }
}

TEST(SSE, ReturnsASuccessfulBodyUnreadAndReadsItAsLines) {
  TestHttpServer server;
  // The chunk borders fall inside the word "data" and between the two line feeds of a blank line,
  // so lines have to be put together across chunks.
  server.route("POST", "/v1/stream",
               Response::chunked({{"data: one\r\n\r\nda"}, {"ta: two\n", 20ms}, {"\n: comment\ndata: [DONE]"}},
                                 "text/event-stream"));
  HttpStream body = SSE::streamLines(session(), post(server));
  EXPECT_EQ(body.status(), 200);
  std::vector<std::string> seen;
  SSE::forEachLine(body, [&](std::string_view line) { seen.emplace_back(line); });
  // Blank lines are left out, comment lines are passed on, and the last line arrives although no
  // line end follows it.
  EXPECT_EQ(seen, (std::vector<std::string>{"data: one", "data: two", ": comment", "data: [DONE]"}));
}

TEST(SSE, StopsReadingAnErrorBodyWithoutLineEndsAtItsBound) {
  TestHttpServer server;
  // With no line end in the body, a limit checked only between lines would never apply, so the
  // byte bound has to end the reading. Each z is one byte, which makes the kept text exactly
  // kMaxErrorBodyBytes long.
  server.route("POST", "/v1/stream", Response::text(std::string(SSE::kMaxErrorBodyBytes * 4, 'z'), "text/plain", 500));
  try {
    SSE::streamLines(session(), post(server));
    ADD_FAILURE();
  } catch (const ProviderError& error) {
    EXPECT_EQ(error.status(), 500);
    EXPECT_EQ(error.body(), std::string(SSE::kMaxErrorBodyBytes, 'z'));
  }
}

}  // namespace sse_tests
