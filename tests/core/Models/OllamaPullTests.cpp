/*
 * Exercises the Ollama model download: first the parsing of single progress lines, then whole
 * downloads against a local HTTP server. The server tests register a reply for POST /api/pull, run
 * it through `download`, and compare the collected progress, the error or the recorded requests.
 * `download` turns a thrown exception into data, and `errorOf` turns that back into a typed value
 * that can be compared. A route has to be in place before the download that uses it starts.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Models/OllamaProvider.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/HttpError.hpp"
#include "core/Models/TableResolver.hpp"
#include "support/TestHttpServer.hpp"

namespace ollama_pull_tests {

using namespace std::chrono_literals;
using namespace sundrelane;
using orvik::test::Piece;
using orvik::test::Response;
using orvik::test::TableResolver;
using orvik::test::TestHttpServer;

namespace {

// Far longer than a test may take, so a reply that waits this long ends only when the client gives
// up on it.
constexpr auto forever = std::chrono::milliseconds(10min);

// Keeps progress and failure side by side, since a download can report progress and still fail;
// `failure` stays null when the pull returns normally.
struct Download {
  std::vector<PullProgress> progress;
  std::exception_ptr failure;
};

// Runs a download to its end, calling `onEach` after each progress report has been kept.
Download download(const std::string& name, const std::string& baseURL, std::stop_token stop = {},
                  const std::function<void()>& onEach = [] {}) {
  Download result;
  const TableResolver resolver;
  try {
    OllamaProvider::pull(
        name, baseURL, resolver,
        [&](const PullProgress& p) {
          result.progress.push_back(p);
          onEach();
        },
        stop);
  } catch (...) {
    // Storing the exception rather than letting it out keeps the progress gathered before it.
    result.failure = std::current_exception();
  }
  return result;
}

// Rethrowing lets the catch clause pick out the type. No failure and a failure of another type
// both give nullopt, so a comparison with an expected error fails in either case.
template <typename Error>
std::optional<Error> errorOf(std::exception_ptr failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const Error& error) {
    return error;
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

TEST(OllamaPull, ReadsEachProgressLine) {
  struct Case {
    const char* line;
    std::optional<PullProgress> progress;
  };
  // The fraction is completed / total: 1000 of 4000 gives 0.25, and 250 of 100 is held at 1.0. A
  // missing or non-numeric `completed` counts as 0, while a zero or non-numeric `total` gives no
  // fraction. An `error` member wins over `status`, and a line without a string in either gives
  // nothing.
  const Case cases[] = {
      {R"({"status":"pulling manifest"})", PullProgress{"pulling manifest", std::nullopt}},
      {R"({"status":"pulling 6a0746a1ec1a","digest":"sha256:6a07","total":4000,"completed":1000})",
       PullProgress{"pulling 6a0746a1ec1a", 0.25}},
      {R"({"status":"pulling x","total":0,"completed":10})", PullProgress{"pulling x", std::nullopt}},
      {R"({"status":"pulling x","total":100,"completed":250})", PullProgress{"pulling x", 1.0}},
      {R"({"status":"pulling x","total":100})", PullProgress{"pulling x", 0.0}},
      {R"({"status":"pulling x","total":"100","completed":50})", PullProgress{"pulling x", std::nullopt}},
      {R"({"status":"pulling x","total":200,"completed":"50"})", PullProgress{"pulling x", 0.0}},
      {R"({"status":"verifying sha256 digest"})", PullProgress{"verifying sha256 digest", std::nullopt}},
      {R"({"error":"pull model manifest: file does not exist","status":"pulling"})",
       PullProgress{"Error: pull model manifest: file does not exist", std::nullopt}},
      {R"({"status":3})", std::nullopt},
      {R"({"total":3})", std::nullopt},
      {"", std::nullopt},
      {"plain text", std::nullopt},
      {"[]", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(OllamaProvider::parsePullLine(c.line), c.progress) << c.line;
}

TEST(OllamaPull, HandsOnProgressUntilTheServerClosesTheBody) {
  TestHttpServer server;
  // The second line is split inside "completed", so bytes must be joined up to the newline before
  // parsing. The last line has no newline and must still be reported when the body closes.
  server.route("POST", "/api/pull",
               Response::chunked({{"{\"status\":\"pulling manifest\"}\n"},
                                  {"{\"status\":\"pulling abc\",\"total\":1000,\"comp"},
                                  {"leted\":500}\nnot json\n\n", 10ms},
                                  {"{\"error\":\"max retries exceeded\"}\n"},
                                  {"{\"status\":\"success\"}"}}));
  const Download result = download("qwen3:8b", server.baseURL());
  // An error line inside a 200 body is reported as progress and does not end the download;
  // "success" still follows it.
  EXPECT_FALSE(result.failure);
  EXPECT_EQ(result.progress, (std::vector<PullProgress>{{"pulling manifest", std::nullopt},
                                                        {"pulling abc", 0.5},
                                                        {"Error: max retries exceeded", std::nullopt},
                                                        {"success", std::nullopt}}));
  const auto sent = server.requests().at(0);
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(nlohmann::json::parse(sent.body), nlohmann::json::parse(R"({"model":"qwen3:8b","stream":true})"));
}

TEST(OllamaPull, RefusesNamesThatAreNoModelNamesWithoutSending) {
  TestHttpServer server;
  // The route would answer with success, so a name that got past the check would show as a missing
  // error and a recorded request.
  server.route("POST", "/api/pull", Response::chunked({{"{\"status\":\"success\"}\n"}}));
  const std::vector<std::string> names = {"q", "-model", ".hidden", "a..b", "has space", std::string(201, 'a'), ""};
  for (const std::string& name : names) {
    EXPECT_EQ(errorOf<ProviderError>(download(name, server.baseURL()).failure), ProviderError::invalidResponse())
        << name;
  }
  EXPECT_TRUE(server.requests().empty());
  // The name goes out exactly as given, spaces and all.
  EXPECT_FALSE(download(" qwen3:8b ", server.baseURL()).failure);
  EXPECT_EQ(nlohmann::json::parse(server.requests().at(0).body).at("model"), " qwen3:8b ");
}

TEST(OllamaPull, EndsWithTheRightErrorForABadReply) {
  TestHttpServer server;
  server.route("POST", "/api/pull", Response::text(R"({"error":"not found"})", "application/json", 404));
  EXPECT_EQ(errorOf<ProviderError>(download("qwen3:8b", server.baseURL()).failure), ProviderError::badStatus(404, ""));
  server.route("POST", "/api/pull", Response::redirect(307, "http://192.0.2.1/api/pull"));
  EXPECT_EQ(errorOf<PrivateModeError>(download("qwen3:8b", server.baseURL()).failure), PrivateModeError::redirected());
  // One request for the 404 and one for the 307.
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(errorOf<PrivateModeError>(download("qwen3:8b", "http://192.0.2.1:11434").failure),
            PrivateModeError::notLoopback("192.0.2.1"));
}

TEST(OllamaPull, ACancelledDownloadStopsPromptly) {
  TestHttpServer server;
  // One progress line, then an open body. The single line matters because a second report would
  // call `set_value` again, which throws.
  server.route("POST", "/api/pull", Response::chunked({{"{\"status\":\"pulling manifest\"}\n"}, {"", forever}}));
  // Declared before `running`, whose destructor waits for the task, so the objects the task refers
  // to outlive it.
  std::stop_source stop;
  std::promise<void> started;
  auto running = std::async(std::launch::async, [&] {
    return download("qwen3:8b", server.baseURL(), stop.get_token(), [&] { started.set_value(); });
  });
  // Waiting for the first report makes the stop arrive in the middle of the body, not before the
  // request.
  started.get_future().wait();
  stop.request_stop();
  const Download result = running.get();
  EXPECT_EQ(result.progress.size(), 1u);
  EXPECT_EQ(errorOf<HttpError>(result.failure).value().kind(), HttpError::Case::cancelled);
}

}  // namespace ollama_pull_tests
