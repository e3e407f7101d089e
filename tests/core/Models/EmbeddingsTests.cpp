#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/NetworkGate.hpp"
#include "Models/AppleEmbeddingProvider.hpp"
#include "Models/CloudSession.hpp"
#include "Models/LocalEndpoint.hpp"
#include "Models/OpenAICompatibleEmbedder.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "Models/Vector.hpp"
#include "core/Models/ProviderTestSupport.hpp"
#include "core/Models/TableResolver.hpp"
#include "support/ErrorOf.hpp"
#include "support/TestHttpServer.hpp"

namespace embeddings_tests {

using namespace std::chrono_literals;
using namespace sundrelane;
using nlohmann::json;
using namespace orvik::test;

namespace {

using Vectors = std::vector<std::vector<float>>;

constexpr const char* kKey = "sk-embed-test-3a9c1e7f5b2d";

// A reply as the local server's OpenAI-style interface sends it.
const std::string kRecordedReply = R"({"object":"list","data":[
    {"object":"embedding","embedding":[0.25,-0.5,1],"index":0},
    {"object":"embedding","embedding":[1e-3,2,-3.5],"index":1}],
    "model":"nomic-embed-text","usage":{"prompt_tokens":7,"total_tokens":7}})";

class OpenAICompatibleEmbedderTest : public ::testing::Test {
 protected:
  void TearDown() override { NetworkGate::shared().configure(false, VPNStatus::unknown); }

  OpenAICompatibleEmbedder local(const std::string& host = "127.0.0.1") const {
    return {"ollama-embed", "http://" + host + ":" + std::to_string(server.port()) + "/v1", "nomic-embed-text",
            std::nullopt, true, LocalEndpoint::makeSession(30s), resolver};
  }

  void serve(Response response) { server.route("POST", "/v1/embeddings", std::move(response)); }

  TestHttpServer server;
  std::shared_ptr<TableResolver> resolver = std::make_shared<TableResolver>(
      std::map<std::string, std::vector<std::string>>{{"localhost", {"127.0.0.1"}},
                                                      {"lan.test", {"127.0.0.1", "192.168.1.5"}}});
};

}  // namespace

TEST(Vector, CosineComparesDirectionAndRefusesWhatCannotBeCompared) {
  struct Case {
    const char* name;
    std::vector<float> a;
    std::vector<float> b;
    float expected;
  };
  const std::vector<Case> cases = {
      {"orthogonal", {1, 0}, {0, 1}, 0},
      {"same direction, other length", {1, 2}, {2, 4}, 1},
      {"opposite", {1, 2}, {-1, -2}, -1},
      {"a known angle", {1, 0}, {1, 1}, 1 / std::sqrt(2.0f)},
      {"different lengths", {1, 2}, {1, 2, 3}, 0},
      {"both empty", {}, {}, 0},
      {"a zero vector", {0, 0}, {1, 1}, 0},
      {"a zero vector on the right", {1, 1}, {0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(Vector::cosine(c.a, c.b), c.expected, 1e-6f) << c.name;
}

TEST(AppleEmbeddingProvider, IsUnavailableAndEveryEmbeddingFailsSoCallersFallBack) {
  const AppleEmbeddingProvider onDevice;
  EXPECT_FALSE(AppleEmbeddingProvider::isAvailable());
  EXPECT_EQ(onDevice.id(), "apple-nl-sentence");
  EXPECT_TRUE(onDevice.isLocal());
  EXPECT_FLOAT_EQ(onDevice.minimumSimilarity(), 0.3f);
  EXPECT_STREQ(AppleEmbeddingProvider::unavailableLabel, "On-device (unavailable)");
  for (const std::vector<std::string>& texts : {std::vector<std::string>{}, std::vector<std::string>{"", "rent"}})
    EXPECT_EQ(errorOf<ProviderError>([&] { onDevice.embed(texts, {}); }), ProviderError::invalidResponse());
}

TEST(OpenAICompatibleEmbedder, TheLocalPresetUsesThePinnedLocalSession) {
  const OpenAICompatibleEmbedder preset = OpenAICompatibleEmbedder::ollama("nomic-embed-text");
  EXPECT_EQ(preset.id(), "ollama-embed");
  EXPECT_TRUE(preset.isLocal());
  EXPECT_FLOAT_EQ(preset.minimumSimilarity(), 0.5f);
  EXPECT_EQ(preset.baseURL(), "http://127.0.0.1:11434/v1");
  EXPECT_EQ(preset.model(), "nomic-embed-text");
  EXPECT_FALSE(preset.hasKey());
  EXPECT_EQ(preset.session(), LocalEndpoint::makeSession(300s));

  // Whatever session a local embedder is given, it neither uses a proxy nor follows a redirect.
  HttpSession loose;
  loose.useProxy = true;
  loose.followRedirects = true;
  const OpenAICompatibleEmbedder custom("e", "http://127.0.0.1:1/v1", "m", std::nullopt, true, loose);
  EXPECT_FALSE(custom.session().useProxy);
  EXPECT_FALSE(custom.session().followRedirects);
  EXPECT_EQ(OpenAICompatibleEmbedder("e", "https://api.example.test/v1", "m", kKey, false, CloudSession::shared())
                .session(),
            CloudSession::shared());
}

TEST(OpenAICompatibleEmbedder, BuildsOneRequestForAllTexts) {
  const OpenAICompatibleEmbedder keyed("e", "https://api.example.test/v1", "text-embedding-3-small", kKey, false,
                                       CloudSession::shared());
  const HttpRequest http = keyed.makeURLRequest({"first", "", "third \u00e9"});
  EXPECT_EQ(http.method, "POST");
  EXPECT_EQ(http.url, "https://api.example.test/v1/embeddings");
  EXPECT_EQ(http.timeout, 60s);
  EXPECT_EQ(findHeader(http.headers, "Content-Type"), "application/json");
  EXPECT_TRUE(findHeader(http.headers, "Authorization") == "Bearer " + std::string(kKey));
  EXPECT_EQ(json::parse(http.body.value()),
            json::parse(R"({"model":"text-embedding-3-small","input":["first","","third \u00e9"]})"));
  EXPECT_FALSE(findHeader(OpenAICompatibleEmbedder::ollama("m").makeURLRequest({"a"}).headers, "Authorization"));
}

TEST(OpenAICompatibleEmbedder, ReadsVectorsInIndexOrderAndRefusesTooFew) {
  struct Case {
    const char* name;
    std::string reply;
    std::size_t expected;
    std::optional<Vectors> vectors;  // nothing: invalidResponse
  };
  const std::vector<Case> cases = {
      {"in order", kRecordedReply, 2, Vectors{{0.25f, -0.5f, 1}, {1e-3f, 2, -3.5f}}},
      {"index 1 before index 0", R"({"data":[{"embedding":[2],"index":1},{"embedding":[1],"index":0}]})", 2,
       Vectors{{1}, {2}}},
      {"a missing index counts as 0, ties keep the reply's order",
       R"({"data":[{"embedding":[3],"index":1},{"embedding":[1]},{"embedding":[2],"index":0}]})", 3,
       Vectors{{1}, {2}, {3}}},
      {"two elements for three texts", R"({"data":[{"embedding":[1],"index":0},{"embedding":[2],"index":1}]})", 3,
       std::nullopt},
      {"an element without an embedding",
       R"({"data":[{"embedding":[1],"index":0},{"index":1},{"embedding":[3],"index":2}]})", 3, std::nullopt},
      {"an embedding with a value that is no number",
       R"({"data":[{"embedding":[1],"index":0},{"embedding":[1,"2"],"index":1}]})", 2, std::nullopt},
      {"elements that are not all objects", R"({"data":[{"embedding":[1],"index":0},[2]]})", 2, std::nullopt},
      {"no data", R"({"object":"list"})", 0, std::nullopt},
      {"data that is no array", R"({"data":{"embedding":[1]}})", 1, std::nullopt},
      {"not an object", "[]", 0, std::nullopt},
      {"not JSON", "<html>", 0, std::nullopt},
      {"nothing for nothing", R"({"data":[]})", 0, Vectors{}},
  };
  for (const Case& c : cases) {
    if (c.vectors)
      EXPECT_EQ(OpenAICompatibleEmbedder::parse(c.reply, c.expected), *c.vectors) << c.name;
    else
      EXPECT_EQ(errorOf<ProviderError>([&] { OpenAICompatibleEmbedder::parse(c.reply, c.expected); }),
                ProviderError::invalidResponse())
          << c.name;
  }
}

TEST_F(OpenAICompatibleEmbedderTest, EmbedsTextsThroughTheServer) {
  serve(Response::text(kRecordedReply, "application/json"));
  EXPECT_EQ(local().embed({"rent is due", "the lease"}, {}), (Vectors{{0.25f, -0.5f, 1}, {1e-3f, 2, -3.5f}}));
  const Request sent = server.requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_FALSE(sent.header("Authorization").has_value());
  EXPECT_EQ(json::parse(sent.body), json::parse(R"({"model":"nomic-embed-text","input":["rent is due","the lease"]})"));

  // Vectors pointing apart score below the embedder's threshold; a vector matches itself.
  const Vectors vectors = local().embed({"a", "b"}, {});
  EXPECT_LT(Vector::cosine(vectors[0], vectors[1]), local().minimumSimilarity());
  EXPECT_NEAR(Vector::cosine(vectors[0], vectors[0]), 1, 1e-6f);
}

TEST_F(OpenAICompatibleEmbedderTest, AnEmptyListSendsNothing) {
  serve(Response::text(kRecordedReply, "application/json"));
  EXPECT_TRUE(local().embed({}, {}).empty());
  EXPECT_TRUE(local("lan.test").embed({}, {}).empty());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(OpenAICompatibleEmbedderTest, ABadStatusCarriesTheFirst300BytesOfTheBody) {
  std::string thousand;
  for (int i = 0; thousand.size() < 1000; ++i) thousand += "line " + std::to_string(i) + "\n";
  thousand.resize(1000);
  // A multi-byte character cut at byte 300 leaves no valid text.
  const std::string cutCharacter = std::string(299, 'x') + "\u00e9 and more";
  struct Case {
    const char* name;
    Response response;
    ProviderError expected;
  };
  const Case cases[] = {
      {"1,000 bytes", Response::text(thousand, "text/plain", 500), ProviderError::badStatus(500, thousand.substr(0, 300))},
      {"a short body", Response::text(R"({"error":"model not found"})", "application/json", 404),
       ProviderError::badStatus(404, R"({"error":"model not found"})")},
      {"a character cut at the limit", Response::text(cutCharacter, "text/plain", 503), ProviderError::badStatus(503, "")},
      {"a redirect, not followed", Response::redirect(302, "http://192.0.2.1/v1/embeddings"),
       ProviderError::badStatus(302, "")},
  };
  for (const Case& c : cases) {
    serve(c.response);
    const std::size_t before = server.requests().size();
    EXPECT_EQ(errorOf<ProviderError>([&] { local().embed({"a"}, {}); }), c.expected) << c.name;
    EXPECT_EQ(server.requests().size(), before + 1) << c.name;
  }
}

TEST_F(OpenAICompatibleEmbedderTest, ALocalEmbedderSendsOnlyToThisMachine) {
  serve(Response::text(kRecordedReply, "application/json"));
  NetworkGate::shared().configure(true, VPNStatus::notConnected);  // loopback traffic is not outside traffic
  EXPECT_EQ(local("localhost").embed({"a", "b"}, {}).size(), 2u);
  EXPECT_EQ(server.requests().at(0).header("Host"), "127.0.0.1:" + std::to_string(server.port()));

  EXPECT_EQ(errorOf<PrivateModeError>([&] { local("lan.test").embed({"a"}, {}); }),
            PrivateModeError::resolvesElsewhere("lan.test"));
  EXPECT_EQ(errorOf<PrivateModeError>([&] { local("192.0.2.1").embed({"a"}, {}); }),
            PrivateModeError::notLoopback("192.0.2.1"));
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(OpenAICompatibleEmbedderTest, TheKeyTravelsOnlyAsTheBearerToken) {
  serve(Response::text(kRecordedReply, "application/json"));
  const OpenAICompatibleEmbedder keyed("e", server.baseURL() + "/v1", "m", kKey, false, cloudTestSession());
  EXPECT_EQ(keyed.embed({"a", "b"}, {}).size(), 2u);
  EXPECT_EQ(keyLeaks(server.requests().at(0), kKey, "Authorization", "Bearer "), std::vector<std::string>{});
}

}  // namespace embeddings_tests
