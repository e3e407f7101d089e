/*
 * Checks what a provider gets from the base class when it implements little more than stream():
 * joining pieces into one answer, turning text into events, and refusing Private conversations. A
 * scripted provider plays back fixed pieces and then may throw, so each test controls exactly what
 * the base class receives. Errors must come through unchanged, since the tests compare them by
 * value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Models/LLMProvider.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/HttpError.hpp"

namespace llm_provider_tests {

using namespace sundrelane;

namespace {

// Hands out fixed pieces, then ends normally or with an error.
class ScriptedProvider final : public LLMProvider {
 public:
  // An empty failure means the stream ends normally. The local flag changes nothing in stream();
  // it matters to the default Private check, which reads isLocal() to pick its refusal.
  ScriptedProvider(std::vector<std::string> pieces, std::optional<ProviderError> failure, bool local)
      : pieces_(std::move(pieces)), failure_(std::move(failure)), local_(local) {}

  std::string id() const override { return "scripted"; }
  std::string displayName() const override { return "Scripted"; }
  bool isLocal() const override { return local_; }
  void stream(const ChatRequest&, const TextSink& onText, std::stop_token) const override {
    for (const std::string& piece : pieces_) onText(piece);
    if (failure_) throw *failure_;
  }

 private:
  std::vector<std::string> pieces_;
  std::optional<ProviderError> failure_;
  bool local_;
};

}  // namespace

TEST(LLMProvider, CompleteJoinsThePiecesOfAStreamThatEndsNormally) {
  // A stream without pieces is a valid empty answer, not an error.
  EXPECT_EQ(ScriptedProvider({}, std::nullopt, true).complete({}), "");
  EXPECT_EQ(ScriptedProvider({"Hel", "lo", ", ", "world"}, std::nullopt, true).complete({}), "Hello, world");
}

TEST(LLMProvider, CompleteThrowsTheStreamsErrorAndNoText) {
  const ScriptedProvider provider({"partial"}, ProviderError::badStatus(500, "boom"), false);
  try {
    // The piece "partial" has already been delivered when the error is thrown, yet the caller gets
    // no string at all.
    const std::string text = provider.complete({});
    ADD_FAILURE() << text;
  } catch (const ProviderError& error) {
    EXPECT_EQ(error, ProviderError::badStatus(500, "boom"));
  }
}

TEST(LLMProvider, CompleteRefusesAnAnswerPastItsLimit) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool refused;
  };
  // Halving relies on an even limit. With an odd one, two halves would come to one byte less than
  // the limit, and the size check in the first case would fail.
  const std::string half(LLMProvider::maxCompleteBytes / 2, 'a');
  const Case cases[] = {
      {"exactly the limit", {half, half}, false},
      {"one byte past in a later piece", {half, half, "b"}, true},
      {"one piece past the limit", {half + half + "b"}, true},
  };
  for (const Case& c : cases) {
    const ScriptedProvider provider(c.pieces, std::nullopt, true);
    try {
      const std::string text = provider.complete({});
      EXPECT_FALSE(c.refused) << c.name;
      EXPECT_EQ(text.size(), LLMProvider::maxCompleteBytes) << c.name;
    } catch (const HttpError& error) {
      EXPECT_TRUE(c.refused) << c.name;
      EXPECT_EQ(error, HttpError(HttpError::Case::tooLarge)) << c.name;
    }
  }
}

TEST(LLMProvider, DefaultEventStreamCarriesTheTextPiecesAndTheError) {
  const ScriptedProvider provider({"a", "b"}, ProviderError::invalidResponse(), false);
  std::vector<StreamEvent> events;
  // Unlike complete(), the event form hands over each piece as it arrives, so "a" and "b" are
  // already in the list when the error is thrown. The error itself is thrown and does not become
  // an event.
  EXPECT_THROW(provider.streamEvents({}, [&](const StreamEvent& event) { events.push_back(event); }, {}), ProviderError);
  EXPECT_EQ(events, (std::vector<StreamEvent>{StreamEvent::text("a"), StreamEvent::text("b")}));
}

// Being local is not enough to pass: a local provider that does not override the check is refused
// with the model's name, because nothing confirms where that model runs. A provider that is not
// local is refused as such, whatever the model.
TEST(LLMProvider, DefaultPrivateCheckNeverSucceeds) {
  try {
    ScriptedProvider({}, std::nullopt, true).verifyPrivate("llama3.2:3b", {});
    ADD_FAILURE();
  } catch (const PrivateModeError& error) {
    EXPECT_EQ(error, PrivateModeError::cannotConfirm("llama3.2:3b"));
  }
  try {
    ScriptedProvider({}, std::nullopt, false).verifyPrivate("gpt-4o", {});
    ADD_FAILURE();
  } catch (const PrivateModeError& error) {
    EXPECT_EQ(error, PrivateModeError::providerIsNotLocal());
  }
}

}  // namespace llm_provider_tests
