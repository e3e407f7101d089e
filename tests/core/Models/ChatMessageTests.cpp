#include <gtest/gtest.h>

#include "Models/ChatMessage.hpp"
#include "Models/ProviderError.hpp"

namespace chat_message_tests {

using namespace sundrelane;
using nlohmann::json;

TEST(ChatMessage, MinimalStoredFormReadsAndWritesOnlyRequiredKeys) {
  const auto message = json::parse(R"({"content":"hi","role":"user","extra":1})").get<ChatMessage>();
  EXPECT_EQ(message.role, Role::user);
  EXPECT_EQ(message.content, "hi");
  EXPECT_FALSE(message.sources.has_value());
  EXPECT_FALSE(message.rating.has_value());
  EXPECT_EQ(json(message), json::parse(R"({"role":"user","content":"hi"})"));
}

TEST(ChatMessage, EmptySourcesArePresentAndRatingRoundTrips) {
  ChatMessage message{Role::assistant, "answer", std::vector<std::string>{}, 0};
  const json stored = message;
  EXPECT_EQ(stored.at("sources"), json::array());
  EXPECT_EQ(stored.at("rating"), 0);
  EXPECT_EQ(stored.get<ChatMessage>(), message);
}

TEST(ChatMessage, RefusesUnknownRolesAndMissingFields) {
  const char* bad[] = {R"({"role":"tool","content":"x"})", R"({"role":"User","content":"x"})",
                       R"({"role":"user"})", R"({"content":"x"})", R"({"role":"user","content":"x","rating":1.5})"};
  for (const char* text : bad) EXPECT_ANY_THROW(json::parse(text).get<ChatMessage>()) << text;
}

TEST(ChatMessage, RatingAbsentDiffersFromZero) {
  ChatMessage a{Role::assistant, "x", std::nullopt, std::nullopt};
  ChatMessage b = a;
  b.rating = 0;
  EXPECT_NE(a, b);
}

TEST(ProviderError, ComparesCaseAndPayload) {
  EXPECT_EQ(ProviderError::badStatus(404, "x"), ProviderError::badStatus(404, "x"));
  EXPECT_FALSE(ProviderError::badStatus(404, "x") == ProviderError::badStatus(404, "y"));
  EXPECT_FALSE(ProviderError::invalidResponse() == ProviderError::missingAPIKey());
  EXPECT_EQ(ProviderError::promptTooLong(9000, 8192), ProviderError::promptTooLong(9000, 8192));
}

}  // namespace chat_message_tests
