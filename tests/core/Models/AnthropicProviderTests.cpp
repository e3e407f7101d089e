#include <gtest/gtest.h>

#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/NetworkBlockedError.hpp"
#include "Platform/NetworkGate.hpp"
#include "Models/AnthropicProvider.hpp"
#include "Models/CloudSession.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/HttpError.hpp"
#include "core/Models/ProviderTestSupport.hpp"
#include "support/ErrorOf.hpp"
#include "support/TestHttpServer.hpp"

namespace anthropic_provider_tests {

using namespace std::chrono_literals;
using namespace sundrelane;
using nlohmann::json;
using namespace orvik::test;

namespace {

constexpr auto forever = std::chrono::milliseconds(10min);
constexpr const char* kKey = "sk-ant-api03-test-5f2c9a7e1b4d8c6f";

// A reply as the service streams it while a model with extended thinking answers.
const std::string kRecordedReply =
    "event: message_start\n"
    R"(data: {"type":"message_start","message":{"id":"msg_01XFDUDYJgAACzvnptvVoYEL","type":"message","role":"assistant","content":[],"model":"claude-sonnet-4-5","stop_reason":null,"stop_sequence":null,"usage":{"input_tokens":25,"output_tokens":1}}})"
    "\n\n"
    "event: content_block_start\n"
    R"(data: {"type":"content_block_start","index":0,"content_block":{"type":"thinking","thinking":""}})"
    "\n\n"
    "event: ping\n"
    R"(data: {"type": "ping"})"
    "\n\n"
    "event: content_block_delta\n"
    R"(data: {"type":"content_block_delta","index":0,"delta":{"type":"thinking_delta","thinking":"The user greets me."}})"
    "\n\n"
    "event: content_block_delta\n"
    R"(data: {"type":"content_block_delta","index":0,"delta":{"type":"signature_delta","signature":"EqQBCgIYAhIM1gbcDa9GJwZA2b3hGgxBdjrkzLoky3dl1pkiMOYds"}})"
    "\n\n"
    "event: content_block_stop\n"
    R"(data: {"type":"content_block_stop","index":0})"
    "\n\n"
    "event: content_block_start\n"
    R"(data: {"type":"content_block_start","index":1,"content_block":{"type":"text","text":""}})"
    "\n\n"
    "event: content_block_delta\n"
    R"(data: {"type":"content_block_delta","index":1,"delta":{"type":"text_delta","text":"Hello"}})"
    "\n\n"
    "event: content_block_delta\n"
    R"(data: {"type":"content_block_delta","index":1,"delta":{"type":"text_delta","text":" there \u00e9\ud83d\ude00"}})"
    "\r\n\r\n"
    "event: content_block_stop\n"
    R"(data: {"type":"content_block_stop","index":1})"
    "\n\n"
    "event: message_delta\n"
    R"(data: {"type":"message_delta","delta":{"stop_reason":"end_turn","stop_sequence":null},"usage":{"output_tokens":15}})"
    "\n\n"
    "event: message_stop\n"
    R"(data: {"type":"message_stop"})"
    "\n\n";

const std::string kTextDelta = R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"Hi"}})";
const std::string kOverloaded =
    R"({"type": "error", "error": {"type": "overloaded_error", "message": "Overloaded"}})";

ChatRequest hello() {
  ChatRequest request;
  request.model = "claude-sonnet-4-5";
  request.messages = {message(Role::system, "Be brief."), {Role::user, "hi", std::vector<std::string>{"page"}, 1}};
  request.maxTokens = 1024;
  return request;
}

class AnthropicProviderTest : public ::testing::Test {
 protected:
  void TearDown() override { NetworkGate::shared().configure(false, VPNStatus::unknown); }

  AnthropicProvider provider(std::string key = kKey) const {
    return AnthropicProvider(std::move(key), server.baseURL(), cloudTestSession());
  }

  std::vector<std::string> pieces(const ChatRequest& request, std::exception_ptr* failure = nullptr) const {
    return streamedPieces(provider(), request, failure);
  }

  void serve(Response response) { server.route("POST", "/v1/messages", std::move(response)); }

  TestHttpServer server;
};

}  // namespace

TEST_F(AnthropicProviderTest, IsANamedCloudProviderThatNeverPassesThePrivateCheck) {
  const AnthropicProvider anthropic = provider();
  EXPECT_EQ(anthropic.id(), "anthropic");
  EXPECT_EQ(anthropic.displayName(), "Anthropic");
  EXPECT_FALSE(anthropic.isLocal());
  EXPECT_EQ(errorOf<PrivateModeError>([&] { anthropic.verifyPrivate("claude-sonnet-4-5", {}); }),
            PrivateModeError::providerIsNotLocal());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AnthropicProviderTest, BuildsTheMessagesRequest) {
  ChatRequest request = hello();
  request.temperature = 0.25;
  request.reasoningEffort = "medium";
  const HttpRequest http = provider().makeURLRequest(request);
  EXPECT_EQ(http.method, "POST");
  EXPECT_EQ(http.url, server.baseURL() + "/v1/messages");
  EXPECT_EQ(http.timeout, 60s);
  EXPECT_EQ(findHeader(http.headers, "Content-Type"), "application/json");
  EXPECT_EQ(findHeader(http.headers, "anthropic-version"), "2023-06-01");
  EXPECT_TRUE(findHeader(http.headers, "x-api-key") == std::string(kKey));
  // The reasoning effort, the sources and the rating stay behind.
  EXPECT_EQ(json::parse(http.body.value()), json::parse(R"({"model":"claude-sonnet-4-5","stream":true,
      "max_tokens":1024,"system":"Be brief.","messages":[{"role":"user","content":"hi"}],"temperature":0.25})"));

  EXPECT_EQ(AnthropicProvider("k", "https://api.example.test", CloudSession::shared()).makeURLRequest(hello()).url,
            "https://api.example.test/v1/messages");
  EXPECT_TRUE(findHeader(provider("").makeURLRequest(hello()).headers, "x-api-key") == std::string());
  EXPECT_THROW(AnthropicProvider("k", "ftp://example.test", CloudSession::shared()).makeURLRequest(hello()), HttpError);
}

TEST_F(AnthropicProviderTest, SendsSystemMessagesAsOneSystemText) {
  struct Case {
    const char* name;
    std::vector<ChatMessage> messages;
    std::optional<std::string> system;
    json rest;
  };
  const std::vector<Case> cases = {
      {"two system messages joined by a blank line",
       {message(Role::system, "A"), message(Role::system, "B"), message(Role::user, "Q")},
       "A\n\nB",
       json::parse(R"([{"role":"user","content":"Q"}])")},
      {"no system message", {message(Role::user, "Q")}, std::nullopt, json::parse(R"([{"role":"user","content":"Q"}])")},
      {"one empty system message", {message(Role::system, ""), message(Role::user, "Q")}, std::nullopt,
       json::parse(R"([{"role":"user","content":"Q"}])")},
      {"two empty system messages", {message(Role::system, ""), message(Role::system, ""), message(Role::user, "Q")},
       "\n\n", json::parse(R"([{"role":"user","content":"Q"}])")},
      {"system text from between the turns, turns kept in order and unchecked",
       {message(Role::assistant, "Earlier"), message(Role::system, "S"), message(Role::user, "Q"),
        message(Role::user, "Q2")},
       "S",
       json::parse(R"([{"role":"assistant","content":"Earlier"},{"role":"user","content":"Q"},
                       {"role":"user","content":"Q2"}])")},
  };
  for (const Case& c : cases) {
    ChatRequest request = hello();
    request.messages = c.messages;
    const json body = json::parse(provider().makeURLRequest(request).body.value());
    if (c.system)
      EXPECT_EQ(body.at("system"), *c.system) << c.name;
    else
      EXPECT_FALSE(body.contains("system")) << c.name;
    EXPECT_EQ(body.at("messages"), c.rest) << c.name;
  }
}

TEST_F(AnthropicProviderTest, SendsATemperatureOnlyWhenTheRequestHasOne) {
  const std::pair<std::optional<double>, std::optional<json>> cases[] = {
      {std::nullopt, std::nullopt}, {0.0, json(0)}, {1.0, json(1)}, {0.7, json(0.7)}};
  for (const auto& [temperature, sent] : cases) {
    ChatRequest request = hello();
    request.temperature = temperature;
    const json body = json::parse(provider().makeURLRequest(request).body.value());
    if (sent)
      EXPECT_EQ(body.at("temperature"), *sent);
    else
      EXPECT_FALSE(body.contains("temperature"));
  }
}

TEST(AnthropicProvider, ReadsOnlyTextDeltasFromEventPayloads) {
  struct Case {
    const char* name;
    std::string payload;
    std::optional<std::string> text;
  };
  const std::vector<Case> cases = {
      {"a text delta", kTextDelta, "Hi"},
      {"an empty text delta", R"({"type":"content_block_delta","delta":{"type":"text_delta","text":""}})", ""},
      {"a thinking delta", R"({"type":"content_block_delta","delta":{"type":"thinking_delta","thinking":"Hi"}})",
       std::nullopt},
      {"a tool-input delta", R"({"type":"content_block_delta","delta":{"type":"input_json_delta","partial_json":"{"}})",
       std::nullopt},
      {"another event type", R"({"type":"content_block_start","delta":{"text":"Hi"}})", std::nullopt},
      {"a ping", R"({"type": "ping"})", std::nullopt},
      {"a delta that is no object", R"({"type":"content_block_delta","delta":"Hi"})", std::nullopt},
      {"a text that is no text", R"({"type":"content_block_delta","delta":{"text":5}})", std::nullopt},
      {"no type", R"({"delta":{"text":"Hi"}})", std::nullopt},
      {"[DONE]", "[DONE]", std::nullopt},
      {"not JSON", "content_block_delta", std::nullopt},
      {"JSON that is no object", "[1]", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(AnthropicProvider::delta(c.payload), c.text) << c.name;
}

TEST(AnthropicProvider, AnErrorEventCarriesItsMessageAndTheStatusItsTypeStandsFor) {
  struct Case {
    std::string payload;
    ProviderError expected;
  };
  const Case cases[] = {
      {kOverloaded, ProviderError::badStatus(529, "Overloaded")},
      {R"({"type":"error","error":{"type":"rate_limit_error","message":"Number of request tokens has exceeded your per-minute rate limit"}})",
       ProviderError::badStatus(429, "Number of request tokens has exceeded your per-minute rate limit")},
      {R"({"type":"error","error":{"type":"api_error","message":"Internal server error"}})",
       ProviderError::badStatus(500, "Internal server error")},
      {R"({"type":"error","error":{"type":"invalid_request_error","message":"prompt is too long"}})",
       ProviderError::badStatus(400, "prompt is too long")},
      {R"({"type":"error","error":{"type":"something_new","message":"?"}})", ProviderError::badStatus(500, "?")},
      {R"({"type":"error","error":{"type":"overloaded_error"}})", ProviderError::badStatus(529, "")},
      {R"({"type":"error"})", ProviderError::badStatus(500, "")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorOf<ProviderError>([&] { AnthropicProvider::delta(c.payload); }), c.expected) << c.payload;
}

TEST_F(AnthropicProviderTest, StreamsTheAnswerTextOfARecordedReply) {
  serve(eventStream(cutInto(kRecordedReply, 41)));
  EXPECT_EQ(pieces(hello()), (std::vector<std::string>{"Hello", " there \u00e9\U0001F600"}));
  EXPECT_EQ(provider().complete(hello()), "Hello there \u00e9\U0001F600");
  std::vector<StreamEvent> events;
  provider().streamEvents(hello(), [&](const StreamEvent& event) { events.push_back(event); }, {});
  EXPECT_EQ(events, (std::vector<StreamEvent>{StreamEvent::text("Hello"),
                                              StreamEvent::text(" there \u00e9\U0001F600")}));
  const Request sent = server.requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path(), "/v1/messages");
  EXPECT_EQ(sent.header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(json::parse(sent.body).at("stream"), true);
}

TEST_F(AnthropicProviderTest, ReadsOnlyDataLinesAndTrimsTheirPayloads) {
  const std::string body =
      "event: content_block_delta\n"                                   // an event name holding the type
      ": content_block_delta comment\n"                                // a comment
      "content_block_delta " + kTextDelta + "\n" +                     // no "data:" prefix
      " data: " + kTextDelta + "\n" +                                  // not at the start of the line
      "data:" + kTextDelta + "\n" +                                    // no space after the colon
      "data: \t" + kTextDelta + " \t\u00a0\u3000\n" +                  // tabs and Unicode spaces around
      "data: [DONE]\n" +                                               // not the end for this service
      "data: " + R"({"type":"content_block_delta","delta":{"text":"last"}})";  // no line end at the end
  serve(eventStream({{body}}));
  EXPECT_EQ(pieces(hello()), (std::vector<std::string>{"Hi", "Hi", "last"}));
}

TEST_F(AnthropicProviderTest, AnErrorEventEndsTheStreamAfterThePiecesBeforeIt) {
  serve(eventStream({{"event: content_block_delta\ndata: " + kTextDelta + "\n\n"},
                     {"event: error\ndata: " + kOverloaded + "\n\n"},
                     {"event: content_block_delta\ndata: " + kTextDelta + "\n\n"}}));
  std::exception_ptr failure;
  EXPECT_EQ(pieces(hello(), &failure), std::vector<std::string>{"Hi"});
  EXPECT_EQ(errorOf<ProviderError>([&] { std::rethrow_exception(failure); }),
            ProviderError::badStatus(529, "Overloaded"));
  EXPECT_THROW(provider().complete(hello()), ProviderError);
}

TEST_F(AnthropicProviderTest, AStatusOutside2xxIsABadStatusAndARedirectIsNotFollowed) {
  const std::string unauthorised =
      R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})";
  expectStatusFailures(
      server, "/v1/messages", provider(), hello(),
      {{"401", Response::text(unauthorised, "application/json", 401), ProviderError::badStatus(401, unauthorised)},
       {"529", Response::text("{\"type\":\"error\",\n\"error\":{}}\n", "application/json", 529),
        ProviderError::badStatus(529, "{\"type\":\"error\",\"error\":{}}")},
       {"a redirect", Response::redirect(307, "http://127.0.0.1:9/v1/messages"), ProviderError::badStatus(307, "")}});
}

TEST_F(AnthropicProviderTest, TheKeyTravelsOnlyInItsHeader) {
  serve(eventStream({{"data: " + kTextDelta + "\n"}}));
  EXPECT_EQ(provider().complete(hello()), "Hi");
  EXPECT_EQ(keyLeaks(server.requests().at(0), kKey, "x-api-key"), std::vector<std::string>{});

  // A key that cannot be a header value is refused before anything is sent, and the error does not hold it.
  const std::string broken = std::string(kKey) + "\r\nX-Injected: 1";
  try {
    provider(broken).complete(hello());
    ADD_FAILURE() << "sent";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()).find(kKey), std::string::npos);
  }
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(AnthropicProviderTest, TheClosedNetworkGateStopsTheRequestBeforeItIsSent) {
  serve(eventStream({{"data: " + kTextDelta + "\n"}}));
  NetworkGate::shared().configure(true, VPNStatus::notConnected);
  const AnthropicProvider cloud(kKey, server.baseURL(), CloudSession::shared());
  EXPECT_THROW(cloud.complete(hello()), NetworkBlockedError);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AnthropicProviderTest, AStopWhileTheReplyStallsEndsTheTransferWithCancellation) {
  serve(eventStream({{"data: " + kTextDelta + "\n"}, {"", forever}, {"data: " + kTextDelta + "\n"}}));
  std::stop_source stop;
  std::binary_semaphore arrived(0);
  std::vector<std::string> seen;
  std::optional<HttpError> ending;
  {
    const std::jthread reader([&] {
      ending = errorOf<HttpError>([&] {
        provider().stream(
            hello(),
            [&](std::string_view piece) {
              seen.emplace_back(piece);
              arrived.release();
            },
            stop.get_token());
      });
    });
    arrived.acquire();
    stop.request_stop();
  }
  EXPECT_EQ(seen, std::vector<std::string>{"Hi"});
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->kind(), HttpError::Case::cancelled);
}

}  // namespace anthropic_provider_tests
