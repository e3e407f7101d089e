/*
 * Exercises OllamaProvider at three levels: static helpers that size requests or parse JSON,
 * request building without sending, and whole exchanges with a local test server. The fixture
 * holds that server and a table of name lookups; a test routes the replies, builds a provider,
 * calls it, then inspects events, errors and the requests the server recorded. A failed stream
 * throws after delivering its earlier events, so the fixture's helper keeps both. Much of the rest
 * concerns place: whether an address is loopback, and whether a model runs on this machine,
 * elsewhere, or somewhere not known.
 */
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Models/OllamaProvider.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/HttpError.hpp"
#include "core/Models/TableResolver.hpp"
#include "support/ErrorOf.hpp"
#include "support/TestHttpServer.hpp"

namespace ollama_provider_tests {

using namespace std::chrono_literals;
using namespace sundrelane;
using nlohmann::json;
using orvik::test::errorOf;
using orvik::test::Piece;
using orvik::test::Request;
using orvik::test::Response;
using orvik::test::TableResolver;
using orvik::test::TestHttpServer;

namespace {

// Longer than a test should ever run, so a stream stalled by this pause has to be ended by the
// stop.
constexpr auto forever = std::chrono::milliseconds(10min);

// Lines as the server writes them while a reasoning model answers.
const std::string kThinking1 =
    R"({"model":"qwen3:8b","created_at":"2025-06-01T10:00:00.1Z","message":{"role":"assistant","content":"","thinking":"The user says hi."},"done":false})";
const std::string kThinking2 =
    R"({"model":"qwen3:8b","created_at":"2025-06-01T10:00:00.2Z","message":{"role":"assistant","content":"","thinking":" Greet back."},"done":false})";
const std::string kContent1 =
    R"({"model":"qwen3:8b","created_at":"2025-06-01T10:00:00.3Z","message":{"role":"assistant","content":"Hello"},"done":false})";
const std::string kContent2 =
    R"({"model":"qwen3:8b","created_at":"2025-06-01T10:00:00.4Z","message":{"role":"assistant","content":" there \u00e9\ud83d\ude00"},"done":false})";
const std::string kToolCall =
    R"({"model":"qwen3:8b","created_at":"2025-06-01T10:00:00.5Z","message":{"role":"assistant","content":"","tool_calls":[{"function":{"name":"search_library","arguments":{"query":"rent","limit":3}}}]},"done":false})";
// Has empty content and done set to true, so it yields no event of its own.
const std::string kDone =
    R"({"model":"qwen3:8b","created_at":"2025-06-01T10:00:00.6Z","message":{"role":"assistant","content":""},"done_reason":"stop","done":true,"total_duration":5230000000,"load_duration":21000000,"prompt_eval_count":26,"prompt_eval_duration":130000000,"eval_count":9,"eval_duration":410000000})";
// The text a tool call turns into. Keys are sorted at both levels, so limit precedes query
// although kToolCall sends them the other way round; nlohmann::json gives this order because its
// default object type is a std::map.
const std::string kToolJSON = R"({"args":{"limit":3,"query":"rent"},"tool":"search_library"})";

// Fits the smallest context: 9 + 2 characters plus 16 for each of the two messages make 43, so 43
// / 3 + 1 = 15 tokens, and with maxTokens 1039, which rounds up to 4096. The user message also
// carries "page" and 1, which must not show up in the request body.
ChatRequest hello(std::string model = "qwen3:8b") {
  ChatRequest request;
  request.model = std::move(model);
  request.messages = {{Role::system, "Be brief.", std::nullopt, std::nullopt},
                      {Role::user, "hi", std::vector<std::string>{"page"}, 1}};
  request.maxTokens = 1024;
  return request;
}

// gtest builds a new fixture object for each test, so routes, lookups and recorded requests do not
// carry over from one test to the next.
class OllamaProviderTest : public ::testing::Test {
 protected:
  OllamaProvider provider(int maxContext = 16384) const { return provider(server.baseURL(), maxContext); }
  // Reads resolver at the time of the call, so a test that needs other lookups has to replace the
  // member before it asks for a provider.
  OllamaProvider provider(std::string baseURL, int maxContext = 16384) const {
    return OllamaProvider(std::move(baseURL), maxContext, 30s, resolver);
  }

  // Streams `request`, collecting the events before the end or the error.
  std::vector<StreamEvent> events(const ChatRequest& request, std::exception_ptr* failure = nullptr,
                                  std::stop_token stop = {}) const {
    std::vector<StreamEvent> seen;
    try {
      provider().streamEvents(request, [&](const StreamEvent& event) { seen.push_back(event); }, stop);
    } catch (...) {
      // A caller that passes no pointer expects no error, so the exception goes on to gtest and
      // fails the test. With a pointer, the slot is written only on a throw and otherwise keeps
      // what it held.
      if (!failure) throw;
      *failure = std::current_exception();
    }
    return seen;
  }

  void serveChat(Response response) { server.route("POST", "/api/chat", std::move(response)); }

  TestHttpServer server;
  std::shared_ptr<TableResolver> resolver = std::make_shared<TableResolver>();
};

}  // namespace

// The estimate is (characters + 16 per message) / 3 + 1 in whole numbers, so an empty list still
// gives 1. The emoji counts as one character and gives 17 / 3 + 1 = 6; its four UTF-8 bytes would
// give 20 / 3 + 1 = 7.
TEST(OllamaProvider, EstimatesTokensByCharacters) {
  EXPECT_EQ(OllamaProvider::estimatedTokens({}), 1);
  const ChatMessage emoji{Role::user, "\U0001F600", std::nullopt, std::nullopt};
  EXPECT_EQ(OllamaProvider::estimatedTokens({emoji}), (1 + 16) / 3 + 1);
  // 30,000 characters plus 3 x 16 make 30,048; a third is 10,016, and 1 more gives 10,017. Adding
  // 4096 makes 14,113, which rounds up to 7 x 2048 = 14,336.
  const std::vector<ChatMessage> thirtyThousand = {{Role::system, std::string(10'000, 's'), std::nullopt, std::nullopt},
                                                   {Role::user, std::string(15'000, 'u'), std::nullopt, std::nullopt},
                                                   {Role::assistant, std::string(5'000, 'a'), std::nullopt, std::nullopt}};
  EXPECT_EQ(OllamaProvider::estimatedTokens(thirtyThousand), 10'017);
  EXPECT_EQ(OllamaProvider::contextSize(10'017 + 4096), 14'336);
}

// Rounds up to a multiple of 2048 with a floor of 4096, which also catches zero and negative
// input. An exact multiple stays as it is: 6144 gives 6144, but 6145 gives 8192. The last row
// passes the fixture's default maxContext of 16384, so that limit is not applied here but when a
// request is streamed.
TEST(OllamaProvider, SizesTheContextInSteps) {
  const std::pair<long long, long long> cases[] = {{-100, 4096}, {0, 4096},     {1, 4096},      {2048, 4096},
                                                   {2049, 4096}, {4096, 4096},  {4097, 6144},   {6144, 6144},
                                                   {6145, 8192}, {16384, 16384}, {16385, 18432}};
  for (const auto& [need, size] : cases) EXPECT_EQ(OllamaProvider::contextSize(need), size) << need;
}

TEST_F(OllamaProviderTest, BuildsTheChatRequest) {
  ChatRequest request = hello();
  request.temperature = 0.25;
  const HttpRequest http = provider().makeURLRequest(request);
  EXPECT_EQ(http.method, "POST");
  EXPECT_EQ(http.url, server.baseURL() + "/api/chat");
  EXPECT_EQ(findHeader(http.headers, "Content-Type"), "application/json");
  EXPECT_FALSE(findHeader(http.headers, "Authorization").has_value());
  // This is the request's own timeout; it does not follow the 30s that the fixture hands to the
  // constructor.
  EXPECT_EQ(http.timeout, 60s);
  const json body = json::parse(http.body.value());
  // Comparing the whole body instead of single fields makes an unexpected extra key fail the test
  // too.
  EXPECT_EQ(body, json::parse(R"({"model":"qwen3:8b","stream":true,
      "messages":[{"role":"system","content":"Be brief."},{"role":"user","content":"hi"}],
      "options":{"num_ctx":4096,"num_predict":1024,"temperature":0.25}})"));

  // A base given as the second argument takes the place of the provider's own, and its path is
  // kept in front of /api/chat.
  EXPECT_EQ(provider().makeURLRequest(hello(), std::string("http://127.0.0.1:9/base")).url,
            "http://127.0.0.1:9/base/api/chat");
  // An unset temperature leaves the key out instead of sending null, so the choice stays with the
  // server.
  EXPECT_FALSE(json::parse(provider().makeURLRequest(hello()).body.value())["options"].contains("temperature"));
}

// The gpt-oss models get a level as text, and there "none" becomes "low"; qwen3 gets a plain true
// or false. Without an effort the key is left out for both, which is not the same as sending
// false.
TEST_F(OllamaProviderTest, TurnsTheReasoningEffortIntoTheThinkingSwitch) {
  struct Case {
    const char* model;
    std::optional<std::string> effort;
    std::optional<json> think;
  };
  const Case cases[] = {
      {"gpt-oss:20b", "none", json("low")},   {"gpt-oss:20b", "medium", json("medium")},
      {"gpt-oss:120b", "high", json("high")}, {"qwen3:8b", "none", json(false)},
      {"qwen3:8b", "medium", json(true)},     {"qwen3:8b", std::nullopt, std::nullopt},
      {"gpt-oss:20b", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    ChatRequest request = hello(c.model);
    request.reasoningEffort = c.effort;
    const json body = json::parse(provider().makeURLRequest(request).body.value());
    if (c.think)
      EXPECT_EQ(body.at("think"), *c.think) << c.model;
    else
      EXPECT_FALSE(body.contains("think")) << c.model;
  }
}

// The smallest context is 4096, so even a request without messages does not fit into 4095, and the
// error reports the rounded size. The route would answer if something were sent, so the empty
// request list shows that the refusal came first.
TEST_F(OllamaProviderTest, RefusesARequestTooLargeForTheContextBeforeSending) {
  serveChat(Response::chunked({{kContent1 + "\n"}}));
  ChatRequest empty;
  empty.model = "qwen3:8b";
  std::exception_ptr failure;
  // The lambda runs at once, which lets seen be const; it sets failure on the way, so failure has
  // to be declared before it.
  const auto seen = [&] {
    std::vector<StreamEvent> collected;
    try {
      provider(4095).streamEvents(empty, [&](const StreamEvent& event) { collected.push_back(event); }, {});
    } catch (...) {
      failure = std::current_exception();
    }
    return collected;
  }();
  EXPECT_TRUE(seen.empty());
  // Throwing the stored exception again lets errorOf pick it out by its type.
  const auto error = errorOf<ProviderError>([&] { std::rethrow_exception(failure); });
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, ProviderError::promptTooLong(4096, 4095));
  EXPECT_TRUE(server.requests().empty());
}

// Content that is not empty wins over thinking, and thinking is used when no usable tool call is
// there either. A line that fits nothing gives no event instead of an error, so one odd line does
// not end a stream.
TEST(OllamaProvider, ReadsEachReplyLine) {
  struct Case {
    const char* name;
    std::string line;
    std::optional<StreamEvent> event;
  };
  // Missing arguments, or arguments that are no object, become {}. One entry in tool_calls that is
  // no object discards the whole array, even a good call before it.
  const std::vector<Case> cases = {
      {"content", kContent1, StreamEvent::text("Hello")},
      {"escaped content", kContent2, StreamEvent::text(" there \u00e9\U0001F600")},
      {"thinking with empty content", kThinking1, StreamEvent::thinking("The user says hi.")},
      {"content wins over thinking", R"({"message":{"content":"A","thinking":"B"}})", StreamEvent::text("A")},
      {"tool call as sorted compact JSON", kToolCall, StreamEvent::text(kToolJSON)},
      {"tool call without arguments",
       R"({"message":{"content":"","tool_calls":[{"function":{"name":"now"}}]}})",
       StreamEvent::text(R"({"args":{},"tool":"now"})")},
      {"tool call with arguments that are no object",
       R"({"message":{"content":"","tool_calls":[{"function":{"name":"now","arguments":"x"}}]}})",
       StreamEvent::text(R"({"args":{},"tool":"now"})")},
      {"only the first tool call",
       R"({"message":{"tool_calls":[{"function":{"name":"a","arguments":{"z":1,"b":{"y":2,"c":3}}}},{"function":{"name":"b"}}]}})",
       StreamEvent::text(R"({"args":{"b":{"c":3,"y":2},"z":1},"tool":"a"})")},
      {"tool call without a name falls through to thinking",
       R"({"message":{"tool_calls":[{"function":{}}],"thinking":"hm"}})", StreamEvent::thinking("hm")},
      {"tool calls that are not all objects", R"({"message":{"tool_calls":[{"function":{"name":"a"}},1]}})",
       std::nullopt},
      {"the closing line", kDone, std::nullopt},
      {"no message", R"({"done":false})", std::nullopt},
      {"a message that is no object", R"({"message":"text"})", std::nullopt},
      {"not JSON", "data: hello", std::nullopt},
      {"an empty line", "", std::nullopt},
      {"JSON that is no object", "[1,2]", std::nullopt},
      {"an error that is no text", R"({"error":{"code":1},"message":{"content":"x"}})", StreamEvent::text("x")},
  };
  for (const Case& c : cases) EXPECT_EQ(OllamaProvider::event(c.line), c.event) << c.name;

  // A reply line has no HTTP status of its own, so its error text is reported under 500.
  const auto error = errorOf<ProviderError>([] { OllamaProvider::event(R"({"error":"model 'x' not found"})"); });
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, ProviderError::badStatus(500, "model 'x' not found"));
}

TEST_F(OllamaProviderTest, StreamsThinkingApartFromTheAnswer) {
  // Lines cut at odd places across pieces, with the server's own line ends.
  const std::string body = kThinking1 + "\n" + kThinking2 + "\n" + kContent1 + "\n" + kContent2 + "\n" + kToolCall +
                           "\n" + "not json at all\n" + kDone + "\n";
  std::vector<Piece> pieces;
  // Each JSON line is longer than 37 bytes, so cuts fall inside the lines and the provider has to
  // join pieces up to a newline before it parses. substr shortens the last piece by itself.
  for (std::size_t at = 0; at < body.size(); at += 37) pieces.push_back({body.substr(at, 37)});
  serveChat(Response::chunked(pieces));

  // Seven lines give five events: the one that is not JSON and the closing one are passed over.
  EXPECT_EQ(events(hello()), (std::vector<StreamEvent>{StreamEvent::thinking("The user says hi."),
                                                       StreamEvent::thinking(" Greet back."), StreamEvent::text("Hello"),
                                                       StreamEvent::text(" there \u00e9\U0001F600"),
                                                       StreamEvent::text(kToolJSON)}));
  std::vector<std::string> texts;
  // stream passes on only the text events, so thinking stays out of the answer, while a tool call
  // does arrive, as text. complete joins these same pieces into one string.
  provider().stream(hello(), [&](std::string_view piece) { texts.emplace_back(piece); }, {});
  EXPECT_EQ(texts, (std::vector<std::string>{"Hello", " there \u00e9\U0001F600", kToolJSON}));
  EXPECT_EQ(provider().complete(hello()), "Hello there \u00e9\U0001F600" + kToolJSON);

  const Request sent = server.requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_FALSE(sent.header("Authorization").has_value());
  EXPECT_EQ(json::parse(sent.body).at("model"), "qwen3:8b");
}

// The error comes inside a reply that has already begun, so it can only surface as an exception
// after "Hello". The third piece is a valid line and still must not become an event.
TEST_F(OllamaProviderTest, AnErrorLineEndsTheStreamAfterTheEventsBeforeIt) {
  serveChat(Response::chunked({{kContent1 + "\n"}, {R"({"error":"an error was encountered while running the model"})" "\n"},
                               {kContent2 + "\n"}}));
  std::exception_ptr failure;
  EXPECT_EQ(events(hello(), &failure), std::vector<StreamEvent>{StreamEvent::text("Hello")});
  const auto error = errorOf<ProviderError>([&] { std::rethrow_exception(failure); });
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, ProviderError::badStatus(500, "an error was encountered while running the model"));
}

TEST_F(OllamaProviderTest, RefusesRedirectsAndReportsOtherBadStatuses) {
  serveChat(Response::redirect(302, "http://192.0.2.10/api/chat"));
  // Shared by the three calls below; each of them throws and so replaces the exception of the call
  // before.
  std::exception_ptr failure;
  events(hello(), &failure);
  const auto redirected = errorOf<PrivateModeError>([&] { std::rethrow_exception(failure); });
  ASSERT_TRUE(redirected);
  EXPECT_EQ(*redirected, PrivateModeError::redirected());
  EXPECT_EQ(server.requests().size(), 1u);  // the redirect was not followed

  serveChat(Response::text(R"({"error":"model \"nope\" not found, try pulling it first"})", "application/json", 404));
  events(hello(), &failure);
  const auto notFound = errorOf<ProviderError>([&] { std::rethrow_exception(failure); });
  ASSERT_TRUE(notFound);
  // The body of a failed request is reported as received, JSON included, whereas an error line
  // within a stream gives only its inner text. The 500 case below shows that the newline at the
  // end is dropped.
  EXPECT_EQ(*notFound, ProviderError::badStatus(404, R"({"error":"model \"nope\" not found, try pulling it first"})"));

  serveChat(Response::text("Internal Server Error\n", "text/plain", 500));
  events(hello(), &failure);
  const auto internal = errorOf<ProviderError>([&] { std::rethrow_exception(failure); });
  ASSERT_TRUE(internal);
  EXPECT_EQ(*internal, ProviderError::badStatus(500, "Internal Server Error"));
}

TEST_F(OllamaProviderTest, AServerThatClosesEarlyEndsTheStreamWithALostConnection) {
  Response cut = Response::chunked({{kThinking1 + "\n"}, {kContent1 + "\n"}, {kDone + "\n"}});
  // Breaks off after two pieces, before kDone. The missing end must show as connectionLost, so
  // that a cut answer is not taken for a complete one.
  cut.dropAfter = 2;
  serveChat(cut);
  std::exception_ptr failure;
  EXPECT_EQ(events(hello(), &failure),
            (std::vector<StreamEvent>{StreamEvent::thinking("The user says hi."), StreamEvent::text("Hello")}));
  const auto error = errorOf<HttpError>([&] { std::rethrow_exception(failure); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), HttpError::Case::connectionLost);
}

TEST_F(OllamaProviderTest, AStopDuringAStalledStreamEndsItWithCancellation) {
  serveChat(Response::chunked({{kContent1 + "\n"}, {"", forever}, {kContent2 + "\n"}}));
  std::stop_source stop;
  std::promise<void> firstPiece;
  // streamEvents blocks until the stream ends, so it runs on a thread of its own while this one
  // asks for the stop.
  auto streaming = std::async(std::launch::async, [&] {
    std::vector<StreamEvent> seen;
    try {
      provider().streamEvents(
          hello(),
          [&](const StreamEvent& event) {
            seen.push_back(event);
            // A promise can be set only once; a second set_value would throw from inside the
            // callback.
            if (seen.size() == 1) firstPiece.set_value();
          },
          stop.get_token());
    } catch (const HttpError& error) {
      // Both returns spell out the optional, since the lambda's deduced return type has to be the
      // same for each.
      return std::make_pair(seen, std::optional<HttpError::Case>(error.kind()));
    }
    return std::make_pair(seen, std::optional<HttpError::Case>());
  });
  // Waiting for the first event puts the stop into the stalled part of the stream; an earlier stop
  // could end it before "Hello" was seen.
  firstPiece.get_future().wait();
  stop.request_stop();
  // If the stop did not interrupt the wait for data, this call would block for as long as the
  // server's pause lasts.
  const auto [seen, ending] = streaming.get();
  EXPECT_EQ(seen, std::vector<StreamEvent>{StreamEvent::text("Hello")});
  EXPECT_EQ(ending, HttpError::Case::cancelled);
}

TEST_F(OllamaProviderTest, TalksToTheLoopbackAddressAGivenNameStandsFor) {
  serveChat(Response::chunked({{kContent1 + "\n"}}));
  // The name has an IPv6 and an IPv4 loopback address, and the test server is reached on the IPv4
  // one although it is listed second.
  resolver = std::make_shared<TableResolver>(
      std::map<std::string, std::vector<std::string>>{{"localhost", {"::1", "127.0.0.1"}}});
  const std::string port = std::to_string(server.port());
  EXPECT_EQ(provider("http://localhost:" + port).complete(hello()), "Hello");
  EXPECT_EQ(resolver->asked(), std::vector<std::string>{"localhost"});
  // The Host header shows that the request went to the address found and not to the name. With a
  // single entry in asked(), no second lookup took place that could have given another answer.
  EXPECT_EQ(server.requests().at(0).header("Host"), "127.0.0.1:" + port);
}

TEST_F(OllamaProviderTest, SendsNothingWhenTheAddressIsNotLocal) {
  serveChat(Response::chunked({{kContent1 + "\n"}}));
  // One loopback address is not enough: a single address elsewhere among the results refuses the
  // whole name.
  resolver = std::make_shared<TableResolver>(
      std::map<std::string, std::vector<std::string>>{{"ollama.test", {"127.0.0.1", "192.168.1.5"}}});
  const std::string port = std::to_string(server.port());
  const auto elsewhere = errorOf<PrivateModeError>([&] { provider("http://ollama.test:" + port).complete(hello()); });
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(*elsewhere, PrivateModeError::resolvesElsewhere("ollama.test"));
  const auto outside = errorOf<PrivateModeError>([&] { provider("http://192.0.2.1:" + port).complete(hello()); });
  ASSERT_TRUE(outside);
  EXPECT_EQ(*outside, PrivateModeError::notLoopback("192.0.2.1"));
  // The refused name also had an address that leads to this server, so the empty list shows that
  // the refusal came before sending.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(OllamaProviderTest, ListsInstalledModelsInOrder) {
  server.route("GET", "/api/tags", Response::text(R"({"models":[
      {"name":"qwen3:8b","model":"qwen3:8b","size":5225388164,"details":{"format":"gguf","family":"qwen3","parameter_size":"8.2B","quantization_level":"Q4_K_M"}},
      {"model":"nameless:1b","size":1000000000,"details":{"parameter_size":"1B"}},
      {"name":"gemma3:12b","model":"gemma3:12b","size":8149190253,"details":{"parameter_size":"12.2B"}},
      {"name":"llama3.2:3b","model":"llama3.2:3b","size":2019393189,"details":{}},
      {"name":"gemma3:12b","details":{"parameter_size":"12B"}}]})", "application/json"));
  const TableResolver none;
  // Names come back sorted with duplicates kept, and the entry that has only "model" is skipped.
  // The size map holds one value per name and the later entry wins, so 12B replaces 12.2B;
  // llama3.2:3b is absent because its details give no size.
  EXPECT_EQ(OllamaProvider::installedModels(server.baseURL(), none),
            (std::vector<std::string>{"gemma3:12b", "gemma3:12b", "llama3.2:3b", "qwen3:8b"}));
  EXPECT_EQ(OllamaProvider::installedModelSizes(server.baseURL(), none),
            (std::map<std::string, std::string>{{"gemma3:12b", "12B"}, {"qwen3:8b", "8.2B"}}));
  EXPECT_EQ(server.requests().at(0).method, "GET");
  // Every entry with a name was read, and none names a host elsewhere.
  const auto listing = OllamaProvider::installedListing(server.baseURL(), none);
  EXPECT_EQ(listing.sizes, OllamaProvider::installedModelSizes(server.baseURL(), none));
  EXPECT_EQ(listing.local, (std::set<std::string>{"gemma3:12b", "llama3.2:3b", "qwen3:8b"}));
  EXPECT_TRUE(listing.remote.empty());
}

TEST(OllamaProvider, AListEntryThatNamesAHostElsewhereIsRemote) {
  // A remote_host that is not empty makes an entry remote, whether it stands at the top or within
  // details, and far:1b still gets its size. An empty one counts as absent, and an entry without a
  // name lands in neither set.
  const auto listing = OllamaProvider::parseListing(R"({"models":[
      {"name":"qwen3:8b","size":5225388164},
      {"name":"big:cloud","size":384,"remote_model":"big","remote_host":"https://models.example"},
      {"name":"far:1b","details":{"remote_host":"https://models.example","parameter_size":"1B"}},
      {"name":"empty:1b","remote_host":""},
      {"model":"nameless","remote_host":"https://models.example"}]})");
  EXPECT_EQ(listing.remote, (std::set<std::string>{"big:cloud", "far:1b"}));
  EXPECT_EQ(listing.local, (std::set<std::string>{"empty:1b", "qwen3:8b"}));
  EXPECT_EQ(listing.sizes, (std::map<std::string, std::string>{{"far:1b", "1B"}}));
  // A "models" value of the wrong type gives an empty listing here, while parseModelNames throws
  // on the same text.
  EXPECT_TRUE(OllamaProvider::parseListing(R"({"models":3})").local.empty());
}

// A model runs here only when something the server said shows it, and nothing it said puts it elsewhere.
TEST(OllamaProvider, PlacesJoinTheListAndTheDetails) {
  struct Case {
    const char* name;
    std::set<std::string> listedHere, listedElsewhere, shownHere, shownElsewhere;
    std::optional<bool> here;  // none: not known
  };
  const Case cases[] = {
      {"both say here", {"m"}, {}, {"m"}, {}, true},
      {"only the list was read", {"m"}, {}, {}, {}, true},
      {"only the details were read", {}, {}, {"m"}, {}, true},
      {"the list says elsewhere, the details failed", {}, {"m"}, {}, {}, false},
      {"the list says here, the details say elsewhere", {"m"}, {}, {}, {"m"}, false},
      {"the details say here, the list says elsewhere", {}, {"m"}, {"m"}, {}, false},
      {"neither was read", {}, {}, {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    OllamaProvider::Listing listing;
    listing.local = c.listedHere;
    listing.remote = c.listedElsewhere;
    OllamaProvider::ModelShows shows;
    shows.local = c.shownHere;
    shows.remote = c.shownElsewhere;
    // One word of elsewhere outweighs any word of here: with "m" in listing.local and
    // shows.remote, the result is remote only. A name found in none of the four sets stays out of
    // both results, which keeps not known apart from elsewhere.
    const auto places = OllamaProvider::placesOf(listing, shows);
    const std::optional<bool> here =
        places.local.contains("m") ? std::optional(true) : places.remote.contains("m") ? std::optional(false) : std::nullopt;
    EXPECT_EQ(here, c.here) << c.name;
    // The lookup above asks local first and would not reveal a name held by both sets, so that is
    // checked separately.
    EXPECT_FALSE(places.local.contains("m") && places.remote.contains("m")) << c.name;
  }
}

// installedModels and installedModelSizes read the same route but fail differently. The first
// reports a redirect as its own error and rejects a wrong shape; the second turns a redirect into
// invalidResponse and takes a wrong shape as no sizes. Code that catches by type depends on this
// difference.
TEST_F(OllamaProviderTest, ListingFailuresFollowEachListingsRules) {
  const TableResolver none;
  const std::string base = server.baseURL();
  server.route("GET", "/api/tags", Response::redirect(301, "/elsewhere"));
  EXPECT_EQ(errorOf<PrivateModeError>([&] { OllamaProvider::installedModels(base, none); }),
            PrivateModeError::redirected());
  EXPECT_EQ(errorOf<ProviderError>([&] { OllamaProvider::installedModelSizes(base, none); }),
            ProviderError::invalidResponse());

  server.route("GET", "/api/tags", Response::text("{}", "application/json", 503));
  EXPECT_EQ(errorOf<ProviderError>([&] { OllamaProvider::installedModels(base, none); }),
            ProviderError::invalidResponse());
  EXPECT_EQ(errorOf<ProviderError>([&] { OllamaProvider::installedModelSizes(base, none); }),
            ProviderError::invalidResponse());

  server.route("GET", "/api/tags", Response::text(R"({"models":{}})", "application/json"));
  EXPECT_EQ(errorOf<ProviderError>([&] { OllamaProvider::installedModels(base, none); }),
            ProviderError::invalidResponse());
  EXPECT_TRUE(OllamaProvider::installedModelSizes(base, none).empty());

  server.route("GET", "/api/tags", Response::text("[]", "application/json"));
  EXPECT_TRUE(OllamaProvider::installedModelSizes(base, none).empty());

  server.route("GET", "/api/tags", Response::text("<html>", "text/html"));
  EXPECT_EQ(errorOf<ProviderError>([&] { OllamaProvider::installedModels(base, none); }),
            ProviderError::invalidResponse());
  // Text that is not JSON leaves this function as the library's own parse_error, so catching
  // ProviderError does not cover it.
  EXPECT_THROW(OllamaProvider::installedModelSizes(base, none), nlohmann::json::parse_error);

  server.stop();
  EXPECT_EQ(errorOf<HttpError>([&] { OllamaProvider::installedModels(base, none); }).value().kind(),
            HttpError::Case::cannotConnect);
}

TEST_F(OllamaProviderTest, ConfirmsOnlyModelsThatProvablyRunHere) {
  const std::string tags = R"({"models":[
      {"name":"qwen3:8b","model":"qwen3:8b","size":5225388164},
      {"name":"alias","model":"tag:1b","size":1300000000},
      {"name":"tiny:1b","model":"tiny:1b","size":999999},
      {"name":"cloud:120b","model":"cloud:120b","size":384,"remote_model":"gpt-oss:120b","remote_host":"https://ollama.com:443"},
      {"name":"hostonly:1b","model":"hostonly:1b","size":2000000,"details":{"remote_host":"https://ollama.com"}},
      {"name":"nosize:1b","model":"nosize:1b"},
      {"name":"textsize:1b","model":"textsize:1b","size":"5000000"}]})";
  server.route("GET", "/api/tags", Response::text(tags, "application/json"));
  // Gives a usable format only for qwen3:8b and tag:1b. The entry named alias therefore has to be
  // asked about as tag:1b to be confirmed.
  server.route("POST", "/api/show", [](const Request& request) {
    const std::string model = json::parse(request.body).at("model");
    if (model == "qwen3:8b" || model == "tag:1b")
      return Response::text(R"({"details":{"format":"gguf","family":"qwen3"},"capabilities":["completion"]})");
    if (model == "remote-in-show:1b") return Response::text(R"({"details":{"format":"gguf"},"remote_host":"x"})");
    return Response::text(R"({"details":{"format":""}})");
  });

  struct Case {
    const char* model;
    std::optional<PrivateModeError> expected;
  };
  // A remote mark in the list gives modelNotLocal, also for cloud:120b with its size of just 384,
  // while a model that is merely unproven gives cannotConfirm. This lets a caller tell runs
  // elsewhere from not known.
  const Case cases[] = {
      {"qwen3:8b", std::nullopt},
      {"tag:1b", std::nullopt},  // found by its "model" text
      {"tiny:1b", PrivateModeError::cannotConfirm("tiny:1b")},
      {"cloud:120b", PrivateModeError::modelNotLocal("cloud:120b")},
      {"hostonly:1b", PrivateModeError::modelNotLocal("hostonly:1b")},
      {"nosize:1b", PrivateModeError::cannotConfirm("nosize:1b")},
      {"textsize:1b", PrivateModeError::cannotConfirm("textsize:1b")},
      {"missing:7b", PrivateModeError::cannotConfirm("missing:7b")},
  };
  for (const Case& c : cases) {
    const auto error = errorOf<PrivateModeError>([&] { provider().verifyPrivate(c.model, {}); });
    EXPECT_EQ(error, c.expected) << c.model << (error ? std::string(": ") + error->what() : "");
  }
  // Models whose "api/show" does not show a format, or says they are elsewhere.
  server.route("GET", "/api/tags",
               Response::text(R"({"models":[{"name":"plain:1b","size":2000000},{"name":"remote-in-show:1b","size":2000000}]})"));
  EXPECT_EQ(errorOf<PrivateModeError>([&] { provider().verifyPrivate("plain:1b", {}); }),
            PrivateModeError::cannotConfirm("plain:1b"));
  EXPECT_EQ(errorOf<PrivateModeError>([&] { provider().verifyPrivate("remote-in-show:1b", {}); }),
            PrivateModeError::modelNotLocal("remote-in-show:1b"));
  // The last recorded request is the one for the details, so the list is read before it.
  const Request show = server.requests().back();
  EXPECT_EQ(show.method, "POST");
  EXPECT_EQ(json::parse(show.body), json::parse(R"({"model":"remote-in-show:1b"})"));
}

TEST_F(OllamaProviderTest, PrivateCheckFailuresNeverConfirm) {
  struct Case {
    const char* name;
    Response tags;
    PrivateModeError expected;
  };
  // Only the redirect keeps an error of its own; the other replies end as cannotConfirm for the
  // model asked about.
  const Case cases[] = {
      {"a redirect", Response::redirect(307, "http://192.0.2.1/api/tags"), PrivateModeError::redirected()},
      {"a bad status", Response::text(R"({"models":[]})", "application/json", 500),
       PrivateModeError::cannotConfirm("m:1b")},
      {"a 2xx other than 200", Response::text(R"({"models":[]})", "application/json", 203),
       PrivateModeError::cannotConfirm("m:1b")},
      {"not JSON", Response::text("ok"), PrivateModeError::cannotConfirm("m:1b")},
      {"models of another shape", Response::text(R"({"models":[{"name":"m:1b","size":9000000}, 3]})"),
       PrivateModeError::cannotConfirm("m:1b")},
  };
  for (const Case& c : cases) {
    server.route("GET", "/api/tags", c.tags);
    EXPECT_EQ(errorOf<PrivateModeError>([&] { provider().verifyPrivate("m:1b", {}); }), c.expected) << c.name;
  }
  // A server that is not running is said to be so: its silence is no answer about the model.
  server.stop();
  // The HttpError passes through verifyPrivate unchanged, so callers have to expect it beside
  // PrivateModeError.
  EXPECT_EQ(errorOf<HttpError>([&] { provider().verifyPrivate("m:1b", {}); }),
            HttpError(HttpError::Case::cannotConnect));
}

TEST(OllamaProvider, ThinkingModelsAreThoseThatSaySoLeavingOutEmbedders) {
  // Two conditions apply: the capabilities must list thinking, and the name must not mark an
  // embedder, whatever its letter case. That drops Nomic-EMBED-think although it lists thinking.
  const OllamaProvider::CapabilityMap known = {{"qwen3:8b", {"completion", "thinking", "tools"}},
                                               {"Nomic-EMBED-think", {"completion", "thinking"}},
                                               {"llama3.2:3b", {"completion"}},
                                               {"quiet", {}}};
  EXPECT_EQ(OllamaProvider::thinkingAmong(known), std::set<std::string>{"qwen3:8b"});
  EXPECT_TRUE(OllamaProvider::thinkingAmong({}).empty());
}

TEST_F(OllamaProviderTest, ReadsEachModelsCapabilitiesAndWhereItRunsAndLeavesOutWhatItCannotRead) {
  server.route("POST", "/api/show", [](const Request& request) {
    const std::string model = json::parse(request.body).at("model");
    if (model == "qwen3:8b") return Response::text(R"({"capabilities":["completion","thinking"]})");
    if (model == "nomic-embed-text:latest") return Response::text(R"({"capabilities":["embedding"]})");
    if (model == "broken") return Response::text("{}", "application/json", 500);
    if (model == "odd") return Response::text(R"({"capabilities":["completion",1]})");
    if (model == "big:cloud")
      return Response::text(R"({"capabilities":["completion"],"remote_host":"https://models.example"})");
    if (model == "far") return Response::text(R"({"details":{"remote_model":"far-1"}})");
    return Response::text(R"({"details":{"format":"gguf"}})");  // a server older than the list
  });
  const TableResolver none;
  const std::vector<std::string> names = {"qwen3:8b", "nomic-embed-text:latest", "old:7b", "broken", "odd",
                                          "big:cloud", "far"};
  const auto known = OllamaProvider::showsOf(names, server.baseURL(), none);
  // "odd" is absent because one entry that is no text spoils its whole list, and old:7b and far
  // because their replies hold no list. Absence means not known, not unable.
  EXPECT_EQ(known.capabilities, (OllamaProvider::CapabilityMap{{"qwen3:8b", {"completion", "thinking"}},
                                                               {"nomic-embed-text:latest", {"embedding"}},
                                                               {"big:cloud", {"completion"}}}));
  // Place and capabilities are read independently from one reply: far has no capability list, yet
  // the mark in its details still makes it remote.
  EXPECT_EQ(known.remote, (std::set<std::string>{"big:cloud", "far"}));
  // A failed request says nothing of where a model runs; any reply that is an object does.
  EXPECT_EQ(known.local, (std::set<std::string>{"nomic-embed-text:latest", "odd", "old:7b", "qwen3:8b"}));
  std::vector<std::string> asked;
  for (const Request& request : server.requests()) asked.push_back(json::parse(request.body).at("model"));
  // Comparing with names as a list also fixes the order: the models are asked in the order given.
  EXPECT_EQ(asked, names) << "every model is asked once, embedders included";
  EXPECT_EQ(OllamaProvider::thinkingAmong(known.capabilities), std::set<std::string>{"qwen3:8b"});

  const std::string base = server.baseURL();
  server.stop();
  // A stopped server and an address that is not loopback both give empty results instead of an
  // exception, so the caller sees every model as not known.
  for (const std::string& address : {base, std::string("http://192.0.2.1:11434")}) {
    const auto none_known = OllamaProvider::showsOf(names, address, none);
    EXPECT_TRUE(none_known.capabilities.empty());
    EXPECT_TRUE(none_known.remote.empty());
    EXPECT_TRUE(none_known.local.empty());
  }
}

TEST(OllamaProvider, ReadsRepliesFieldByField) {
  // An object without a text name is skipped, but an entry that is no object, as in [1] below,
  // rejects the whole reply.
  EXPECT_EQ(OllamaProvider::parseModelNames(R"({"models":[{"name":"b"},{"name":"a"},{"x":1},{"name":3}]})"),
            (std::vector<std::string>{"a", "b"}));
  // Empty and cut-off text must also come out as ProviderError, so the JSON library's own
  // exceptions do not leave parseModelNames.
  for (const char* bad : {"", "[]", "{}", R"({"models":3})", R"({"models":[1]})", "{\"models\":["})
    EXPECT_THROW(OllamaProvider::parseModelNames(bad), ProviderError) << bad;

  EXPECT_EQ(OllamaProvider::capabilities(json::parse(R"({"capabilities":["completion","vision"]})")),
            (std::vector<std::string>{"completion", "vision"}));
  // A single number in the array empties the whole result; the "a" before it is not kept.
  for (const char* none : {R"({})", R"({"capabilities":"thinking"})", R"({"capabilities":["a",2]})", "[]"})
    EXPECT_TRUE(OllamaProvider::capabilities(json::parse(none)).empty()) << none;

  // Either field marks a model as remote, at the top or within details, but only as text that is
  // not empty. The number 1 does not count, and a reply that is no object gives false instead of
  // throwing.
  const std::pair<const char*, bool> remote[] = {
      {R"({"remote_host":"https://ollama.com"})", true}, {R"({"remote_model":"gpt-oss:120b"})", true},
      {R"({"remote_host":"","remote_model":""})", false}, {R"({"remote_host":1})", false},
      {R"({"details":{"remote_model":"x"}})", true},      {R"({})", false},
      {"[]", false},
  };
  for (const auto& [text, expected] : remote) EXPECT_EQ(OllamaProvider::reportsRemote(json::parse(text)), expected) << text;
}

}  // namespace ollama_provider_tests
