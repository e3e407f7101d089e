/*
 * Checks how OpenAICompatibleProvider builds chat requests, reads streamed chunks, reports errors
 * and decides which hosts a local client may reach. Most fixture tests register a reply with
 * `serve`, call a provider from `cloud()` or `local()` that points at the same server, then
 * compare the pieces, the error or the recorded requests. Local providers look names up in the
 * fixture's resolver table, so no real name lookup decides a result. The network gate is shared by
 * the whole process, so the fixture opens it again after each of its tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/NetworkBlockedError.hpp"
#include "Platform/NetworkGate.hpp"
#include "Models/CloudSession.hpp"
#include "Models/LocalEndpoint.hpp"
#include "Models/OpenAICompatibleProvider.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "core/Models/ProviderTestSupport.hpp"
#include "core/Models/TableResolver.hpp"
#include "support/ErrorOf.hpp"
#include "support/TestHttpServer.hpp"

namespace open_ai_compatible_provider_tests {

using namespace std::chrono_literals;
using namespace sundrelane;
using nlohmann::json;
using namespace orvik::test;

namespace {

// Held at the end of a reply to show that the client stops by itself: a stream that waited for the
// body to close would hang here.
constexpr auto forever = std::chrono::milliseconds(10min);
// Long and distinctive, because `keyLeaks` searches for it as a substring of the request's target,
// body and headers.
constexpr const char* kKey = "sk-proj-test-8e1d4b7a2c9f5e3d";

// A reply as OpenRouter streams it: keep-alive comments, a role-only first chunk, reasoning in a member of
// its own, a final chunk with an empty delta, a usage chunk with no choices, then "[DONE]".
const std::string kRecordedReply =
    ": OPENROUTER PROCESSING\n\n"
    R"(data: {"id":"gen-1749-abc","provider":"OpenAI","model":"openai/gpt-4o","object":"chat.completion.chunk","created":1749000000,"choices":[{"index":0,"delta":{"role":"assistant","content":""},"finish_reason":null,"native_finish_reason":null,"logprobs":null}]})"
    "\n\n"
    R"(data: {"id":"gen-1749-abc","object":"chat.completion.chunk","created":1749000000,"choices":[{"index":0,"delta":{"role":"assistant","content":null,"reasoning":"Greeting."},"finish_reason":null}]})"
    "\n\n"
    ": OPENROUTER PROCESSING\n\n"
    R"(data: {"id":"gen-1749-abc","object":"chat.completion.chunk","created":1749000000,"choices":[{"index":0,"delta":{"content":"Hello"},"finish_reason":null}]})"
    "\n\n"
    R"(data: {"id":"gen-1749-abc","object":"chat.completion.chunk","created":1749000000,"choices":[{"index":0,"delta":{"content":" there \u00e9\ud83d\ude00"},"finish_reason":null}]})"
    "\r\n\r\n"
    R"(data: {"id":"gen-1749-abc","object":"chat.completion.chunk","created":1749000000,"choices":[{"index":0,"delta":{},"finish_reason":"stop","native_finish_reason":"stop"}]})"
    "\n\n"
    R"(data: {"id":"gen-1749-abc","object":"chat.completion.chunk","created":1749000000,"choices":[],"usage":{"prompt_tokens":12,"completion_tokens":9,"total_tokens":21}})"
    "\n\n"
    "data: [DONE]\n\n";

// Its content is an empty string, not null or absent, so it yields an empty piece rather than
// none.
const std::string kRoleOnly =
    R"({"id":"chatcmpl-Bx1","object":"chat.completion.chunk","created":1749000000,"model":"gpt-4o-2024-08-06","system_fingerprint":"fp_07871e2ad8","choices":[{"index":0,"delta":{"role":"assistant","content":"","refusal":null},"logprobs":null,"finish_reason":null}]})";
const std::string kHello = R"({"choices":[{"index":0,"delta":{"content":"Hello"}}]})";
// Carries an error beside a choice with readable (empty) content, so it shows that the error is
// looked at before the choices.
const std::string kErrorChunk =
    R"({"id":"gen-1749-abc","object":"chat.completion.chunk","created":1749000000,"error":{"code":502,"message":"Provider returned error"},"choices":[{"index":0,"delta":{"content":""},"finish_reason":"error"}]})";

// The user message also carries a list and a number, which must stay out of the request body;
// temperature and reasoning effort are left unset so that their absence can be checked.
ChatRequest hello() {
  ChatRequest request;
  request.model = "gpt-4o";
  request.messages = {message(Role::system, "Be brief."), {Role::user, "hi", std::vector<std::string>{"page"}, 1}};
  request.maxTokens = 1024;
  return request;
}

// Gives each test its own server and resolver table, and providers that point at that server.
class OpenAICompatibleProviderTest : public ::testing::Test {
 protected:
  // Without this, a gate closed by one test would stay closed for the cloud requests of the tests
  // after it.
  void TearDown() override { NetworkGate::shared().configure(false, VPNStatus::unknown); }

  // Marked as not local, and given a session without a proxy so that it reaches the loopback
  // server directly. Passing nullopt means no key, which differs from an empty one.
  OpenAICompatibleProvider cloud(std::optional<std::string> key = std::string(kKey)) const {
    return {"openai", "OpenAI", server.baseURL() + "/v1", std::move(key), false, cloudTestSession()};
  }

  // The host is spelled by the caller while the port is the server's, so a test can choose between
  // loopback names, other names and plain addresses.
  OpenAICompatibleProvider local(const std::string& host) const {
    return OpenAICompatibleProvider::lmStudio("http://" + host + ":" + std::to_string(server.port()) + "/v1", resolver);
  }

  // With no `failure` given, an error from the stream goes on to the caller and fails the test.
  static std::vector<std::string> pieces(const OpenAICompatibleProvider& provider, std::exception_ptr* failure = nullptr) {
    return streamedPieces(provider, hello(), failure);
  }

  // Serving again on the same path replaces the earlier reply, which lets a loop change the reply
  // on one server.
  void serve(Response response) { server.route("POST", "/v1/chat/completions", std::move(response)); }

  TestHttpServer server;
  // "localhost" has an IPv6 and an IPv4 loopback address; "lan.test" mixes a loopback address with
  // an outside one and must therefore be refused. The table is held here as well as by the
  // providers, so a test can read which names were asked for.
  std::shared_ptr<TableResolver> resolver = std::make_shared<TableResolver>(
      std::map<std::string, std::vector<std::string>>{{"localhost", {"::1", "127.0.0.1"}},
                                                      {"lan.test", {"127.0.0.1", "192.168.1.5"}}});
};

}  // namespace

TEST(OpenAICompatibleProvider, PresetsNameTheirServicesAndSessions) {
  struct Case {
    OpenAICompatibleProvider provider;
    const char* id;
    const char* displayName;
    const char* baseURL;
    bool hasKey;
    bool isLocal;
    HttpSession session;
  };
  const Case cases[] = {
      {OpenAICompatibleProvider::openAI(kKey), "openai", "OpenAI", "https://api.openai.com/v1", true, false,
       CloudSession::shared()},
      {OpenAICompatibleProvider::openRouter(kKey), "openrouter", "OpenRouter", "https://openrouter.ai/api/v1", true,
       false, CloudSession::shared()},
      {OpenAICompatibleProvider::ollama("http://127.0.0.1:11434/v1"), "ollama", "Ollama (local)",
       "http://127.0.0.1:11434/v1", false, true, LocalEndpoint::makeSession(300s)},
      {OpenAICompatibleProvider::lmStudio("http://localhost:1234/v1"), "lmstudio", "LM Studio (local)",
       "http://localhost:1234/v1", false, true, LocalEndpoint::makeSession(300s)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.provider.id(), c.id);
    EXPECT_EQ(c.provider.displayName(), c.displayName) << c.id;
    EXPECT_EQ(c.provider.baseURL(), c.baseURL) << c.id;
    EXPECT_EQ(c.provider.hasKey(), c.hasKey) << c.id;
    EXPECT_EQ(c.provider.isLocal(), c.isLocal) << c.id;
    // Sessions compare by their settings: a local preset must equal a newly made local session
    // with a 300 second timeout.
    EXPECT_EQ(c.provider.session(), c.session) << c.id;
    // Asked about the same key in every case, a provider built without one must answer no.
    EXPECT_EQ(c.provider.usesKey(kKey), c.hasKey) << c.id;
  }
  // Whatever session a local provider is given, it neither uses a proxy nor follows a redirect.
  HttpSession loose;
  // Both settings are the opposite of what a local provider may use, so the checks below hold only
  // if the constructor overrides them.
  loose.useProxy = true;
  loose.followRedirects = true;
  const OpenAICompatibleProvider custom("custom", "Custom", "http://127.0.0.1:8080/v1", std::nullopt, true, loose);
  EXPECT_FALSE(custom.session().useProxy);
  EXPECT_FALSE(custom.session().followRedirects);
}

TEST_F(OpenAICompatibleProviderTest, BuildsTheChatCompletionsRequest) {
  ChatRequest request = hello();
  // Zero is a real temperature and must be sent; only an unset one is left out.
  request.temperature = 0.0;
  request.reasoningEffort = "medium";
  const HttpRequest http = cloud().makeURLRequest(request);
  EXPECT_EQ(http.method, "POST");
  EXPECT_EQ(http.url, server.baseURL() + "/v1/chat/completions");
  EXPECT_EQ(http.timeout, 60s);
  EXPECT_EQ(findHeader(http.headers, "Content-Type"), "application/json");
  // Both sides are parsed, so member order and spacing do not matter. The user message comes out
  // with role and content alone, without the list and number set in `hello()`.
  EXPECT_EQ(json::parse(http.body.value()), json::parse(R"({"model":"gpt-4o","stream":true,"max_tokens":1024,
      "messages":[{"role":"system","content":"Be brief."},{"role":"user","content":"hi"}],
      "temperature":0,"reasoning_effort":"medium"})"));

  // Unset options must be absent from the body, not present as null.
  const json plain = json::parse(cloud().makeURLRequest(hello()).body.value());
  EXPECT_FALSE(plain.contains("temperature"));
  EXPECT_FALSE(plain.contains("reasoning_effort"));
  // The second argument takes the place of the provider's own base URL, and "/chat/completions" is
  // appended to it in the same way.
  EXPECT_EQ(cloud().makeURLRequest(hello(), std::string("http://127.0.0.1:9/api/v1")).url,
            "http://127.0.0.1:9/api/v1/chat/completions");
  EXPECT_EQ(OpenAICompatibleProvider::openRouter(kKey).makeURLRequest(hello()).url,
            "https://openrouter.ai/api/v1/chat/completions");
}

TEST_F(OpenAICompatibleProviderTest, SendsTheKeyAsABearerTokenOnlyWhenThereIsOne) {
  struct Case {
    const char* name;
    OpenAICompatibleProvider provider;
    std::optional<std::string> authorization;
  };
  // Whether a key is present decides, not whether it has text: an empty key still gives the header
  // "Bearer ", while no key gives no header.
  const Case cases[] = {
      {"a key", cloud(), "Bearer " + std::string(kKey)},
      {"an empty key", cloud(std::string()), "Bearer "},
      {"no key", cloud(std::nullopt), std::nullopt},
      {"a local preset", OpenAICompatibleProvider::ollama("http://127.0.0.1:11434/v1"), std::nullopt},
  };
  // Comparing inside EXPECT_TRUE keeps the header values, and so the key, out of the output of a
  // failing test.
  for (const Case& c : cases)
    EXPECT_TRUE(findHeader(c.provider.makeURLRequest(hello()).headers, "Authorization") == c.authorization) << c.name;
}

TEST(OpenAICompatibleProvider, ReadsOnlyTheFirstChoicesContent) {
  struct Case {
    const char* name;
    std::string payload;
    std::optional<std::string> text;
  };
  // An empty string means a piece without text, nullopt means no piece. The first choice alone
  // counts: when it has no content, the second is not used instead. One element that is not an
  // object voids the whole array, even behind a good first choice, and a null `error` is no error.
  const std::vector<Case> cases = {
      {"content", kHello, "Hello"},
      {"a role-only first chunk", kRoleOnly, ""},
      {"a role without content", R"({"choices":[{"delta":{"role":"assistant"}}]})", std::nullopt},
      {"a null content", R"({"choices":[{"delta":{"content":null,"reasoning":"hm"}}]})", std::nullopt},
      {"reasoning in a member of its own", R"({"choices":[{"delta":{"reasoning_content":"hm"}}]})", std::nullopt},
      {"only the first choice",
       R"({"choices":[{"delta":{"content":"A"}},{"delta":{"content":"B"}}]})", "A"},
      {"a first choice without content", R"({"choices":[{"delta":{}},{"delta":{"content":"B"}}]})", std::nullopt},
      {"a usage chunk with no choices", R"({"choices":[],"usage":{"total_tokens":21}})", std::nullopt},
      {"choices that are not all objects", R"({"choices":[{"delta":{"content":"A"}},1]})", std::nullopt},
      {"choices that are no array", R"({"choices":{"delta":{"content":"A"}}})", std::nullopt},
      {"a delta that is no object", R"({"choices":[{"delta":"A"}]})", std::nullopt},
      {"a null error", R"({"error":null,"choices":[{"delta":{"content":"A"}}]})", "A"},
      {"not JSON", "Hello", std::nullopt},
      {"JSON that is no object", R"(["Hello"])", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenAICompatibleProvider::delta(c.payload), c.text) << c.name;
}

TEST(OpenAICompatibleProvider, AnErrorChunkCarriesItsMessageAndItsStatusCode) {
  struct Case {
    std::string payload;
    ProviderError expected;
  };
  // The status is the numeric `code` when it is an error status, as with 502 and 400. A text code,
  // a missing one or 200 falls back to 500. The text is `message`, or `error` itself when that is
  // a string, and is empty for {} and true.
  const Case cases[] = {
      {kErrorChunk, ProviderError::badStatus(502, "Provider returned error")},
      {R"({"error":{"message":"Rate limit reached","type":"requests","code":"rate_limit_exceeded"}})",
       ProviderError::badStatus(500, "Rate limit reached")},
      {R"({"error":{"object":"error","message":"max_tokens is too large","type":"BadRequestError","code":400}})",
       ProviderError::badStatus(400, "max_tokens is too large")},
      {R"({"error":{"code":200,"message":"odd"}})", ProviderError::badStatus(500, "odd")},
      {R"({"error":"model overloaded"})", ProviderError::badStatus(500, "model overloaded")},
      {R"({"error":{}})", ProviderError::badStatus(500, "")},
      {R"({"error":true})", ProviderError::badStatus(500, "")},
  };
  // Here `delta` throws instead of returning, which is how an error chunk in the middle of a reply
  // ends the stream.
  for (const Case& c : cases)
    EXPECT_EQ(errorOf<ProviderError>([&] { OpenAICompatibleProvider::delta(c.payload); }), c.expected) << c.payload;
}

TEST_F(OpenAICompatibleProviderTest, StreamsTheAnswerTextOfARecordedReply) {
  // Pieces of 43 bytes are shorter than the data lines, so each of those lines arrives in several
  // parts and must be joined before it is parsed. One event also ends in CRLF instead of LF.
  serve(eventStream(cutInto(kRecordedReply, 43)));
  // The first, empty piece comes from the role-only chunk. The null content, the empty delta, the
  // usage chunk and the keep-alive comments add none, and the escaped surrogate pair becomes one
  // character.
  EXPECT_EQ(pieces(cloud()), (std::vector<std::string>{"", "Hello", " there \u00e9\U0001F600"}));
  // `complete` joins the same pieces, so the empty one leaves no trace in the answer.
  EXPECT_EQ(cloud().complete(hello()), "Hello there \u00e9\U0001F600");
  const Request sent = server.requests().at(0);
  EXPECT_EQ(sent.path(), "/v1/chat/completions");
  EXPECT_EQ(json::parse(sent.body).at("messages").size(), 2u);
}

TEST_F(OpenAICompatibleProviderTest, DoneEndsTheStreamWithoutReadingTheRest) {
  // After "[DONE]" the server holds the connection open; the stream must not wait for it.
  for (const char* done : {"data: [DONE]\n", "data:   [DONE] \t\n"}) {
    // The second data line arrives in the same piece as "[DONE]", so it is already at hand and
    // would show up as another "Hello" if reading went on. Spaces and tabs around the marker do
    // not count.
    serve(eventStream({{"data: " + kHello + "\n\n" + done + "data: " + kHello + "\n"}, {"", forever}}));
    EXPECT_EQ(pieces(cloud()), std::vector<std::string>{"Hello"}) << done;
  }
  // Without "[DONE]" the stream ends with the body; "[DONE]" inside a longer payload is no end.
  serve(eventStream({{"data: " + kHello + "\n"}, {"data: [DONE]x\n: keep-alive\n"}, {"data: " + kHello}}));
  // The payload "[DONE]x" is no JSON and gives no piece, the comment line is skipped, and the last
  // data line counts although no newline ends it.
  EXPECT_EQ(pieces(cloud()), (std::vector<std::string>{"Hello", "Hello"}));
}

TEST_F(OpenAICompatibleProviderTest, AnErrorChunkEndsTheStreamAfterThePiecesBeforeIt) {
  // The chunk after the error holds text that must not come through.
  serve(eventStream({{"data: " + kRoleOnly + "\n\n"}, {"data: " + kHello + "\n\n"},
                     {"data: " + kErrorChunk + "\n\n"}, {"data: " + kHello + "\n\ndata: [DONE]\n\n"}}));
  std::exception_ptr failure;
  // Pieces handed over before the error stay with the caller; the error does not take them back.
  EXPECT_EQ(pieces(cloud(), &failure), (std::vector<std::string>{"", "Hello"}));
  EXPECT_EQ(errorOf<ProviderError>([&] { std::rethrow_exception(failure); }),
            ProviderError::badStatus(502, "Provider returned error"));
}

TEST_F(OpenAICompatibleProviderTest, AStatusOutside2xxIsABadStatusAndARedirectIsNotFollowed) {
  const std::string unauthorised =
      R"({"error":{"message":"Incorrect API key provided.","type":"invalid_request_error","param":null,"code":"invalid_api_key"}})";
  // The body is sent with a trailing newline but expected without it, so the error text is
  // trimmed. It is the whole JSON body, unlike an error chunk in a stream, which gives only its
  // message. The redirect's target appears nowhere in the error, whose text is empty.
  expectStatusFailures(server, "/v1/chat/completions", cloud(), hello(),
                       {{"401", Response::text(unauthorised + "\n", "application/json", 401),
                         ProviderError::badStatus(401, unauthorised)},
                        {"a redirect", Response::redirect(301, "http://127.0.0.1:9/v1/chat/completions"),
                         ProviderError::badStatus(301, "")}});
}

TEST_F(OpenAICompatibleProviderTest, TheKeyTravelsOnlyAsTheBearerToken) {
  serve(eventStream({{"data: " + kHello + "\n\ndata: [DONE]\n\n"}}));
  EXPECT_EQ(cloud().complete(hello()), "Hello");
  // An empty list says two things: the key shows nowhere else in the request, and the
  // Authorization header is there with exactly "Bearer " and the key.
  EXPECT_EQ(keyLeaks(server.requests().at(0), kKey, "Authorization", "Bearer "), std::vector<std::string>{});
}

TEST_F(OpenAICompatibleProviderTest, ALocalProviderPinsItsAddressBeforeEveryRequest) {
  serve(eventStream({{"data: " + kHello + "\n\ndata: [DONE]\n\n"}}));
  const std::string port = std::to_string(server.port());
  const OpenAICompatibleProvider named = local("localhost");
  EXPECT_EQ(named.complete(hello()), "Hello");
  EXPECT_EQ(named.complete(hello()), "Hello");
  // Two requests give two lookups, so an address confirmed once is not reused for the next
  // request.
  EXPECT_EQ(resolver->asked(), (std::vector<std::string>{"localhost", "localhost"}));
  for (const Request& sent : server.requests()) {
    // The request goes to the confirmed address, not the name: the table lists ::1 first, yet the
    // Host header shows 127.0.0.1.
    EXPECT_EQ(sent.header("Host"), "127.0.0.1:" + port);
    EXPECT_FALSE(sent.header("Authorization").has_value());
  }

  struct Case {
    const char* host;
    PrivateModeError expected;
  };
  // One outside address is enough to refuse "lan.test", although its first one is loopback. A name
  // missing from the table gets the same error, while a literal address is judged without a name
  // and has an error of its own.
  const Case refused[] = {
      {"lan.test", PrivateModeError::resolvesElsewhere("lan.test")},
      {"unknown.test", PrivateModeError::resolvesElsewhere("unknown.test")},
      {"192.0.2.1", PrivateModeError::notLoopback("192.0.2.1")},
  };
  for (const Case& c : refused)
    EXPECT_EQ(errorOf<PrivateModeError>([&] { local(c.host).complete(hello()); }), c.expected) << c.host;
  // Still the two requests from the start of the test; the refused hosts added none.
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(OpenAICompatibleProviderTest, TheClosedNetworkGateStopsCloudRequestsButNotPinnedLocalOnes) {
  serve(eventStream({{"data: " + kHello + "\n\ndata: [DONE]\n\n"}}));
  // The gate is closed when the kill switch is on and the VPN is not connected.
  NetworkGate::shared().configure(true, VPNStatus::notConnected);
  const OpenAICompatibleProvider outside("openai", "OpenAI", server.baseURL() + "/v1", std::string(kKey), false,
                                         CloudSession::shared());
  // The base URL is the loopback server itself, so the block comes from this being a cloud
  // provider, not from where the address points.
  EXPECT_THROW(outside.complete(hello()), NetworkBlockedError);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(local("localhost").complete(hello()), "Hello");
  // The one request is the local provider's.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(OpenAICompatibleProviderTest, ThePrivateCheckNeverConfirms) {
  struct Case {
    const char* name;
    OpenAICompatibleProvider provider;
    PrivateModeError expected;
  };
  // A provider that is not local is refused whatever its address, as `cloud()` shows by pointing
  // at loopback. A local one has its host checked next, and even a loopback host ends in
  // `cannotConfirm` with the model's name, so no case here returns normally.
  const Case cases[] = {
      {"a cloud preset", OpenAICompatibleProvider::openAI(kKey), PrivateModeError::providerIsNotLocal()},
      {"a cloud service", cloud(), PrivateModeError::providerIsNotLocal()},
      {"a local preset on the loopback address",
       OpenAICompatibleProvider::ollama("http://127.0.0.1:11434/v1", resolver), PrivateModeError::cannotConfirm("qwen3:8b")},
      {"a local preset on a loopback name", local("localhost"), PrivateModeError::cannotConfirm("qwen3:8b")},
      {"a local preset on a name that points elsewhere", local("lan.test"),
       PrivateModeError::resolvesElsewhere("lan.test")},
      {"a local preset on another machine's address",
       OpenAICompatibleProvider::ollama("http://10.0.0.2:11434/v1", resolver), PrivateModeError::notLoopback("10.0.0.2")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorOf<PrivateModeError>([&] { c.provider.verifyPrivate("qwen3:8b", {}); }), c.expected) << c.name;
  // `local("localhost")` points at this server, so the empty record shows that its check sent no
  // chat request.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace open_ai_compatible_provider_tests
