/*
 * Checks the sentence friendlyError shows for each kind of failure. Every row of one table pairs
 * an exception with the provider it came from, because the provider's name goes into many
 * sentences and its being local or not can change the advice. Nothing is thrown or sent: the
 * errors are built directly and handed over as exception pointers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Models/ContextAdvice.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/HttpError.hpp"
#include "Sending/FriendlyError.hpp"
#include "support/PlacedProvider.hpp"

namespace friendly_error_tests {

using namespace sundrelane;
using orvik::test::PlacedProvider;

namespace {

// Stores the error under its static type E, so pass the concrete type: an error passed as its base
// class would lose the derived part by which it is recognised.
template <class E>
std::exception_ptr thrown(E error) {
  return std::make_exception_ptr(std::move(error));
}

}  // namespace

TEST(FriendlyError, EachFailureGetsItsSentence) {
  // The two differ in where they run and in the name that appears in the sentences: "Anthropic"
  // for the cloud one, "Local (Ollama)" for the local one. They must outlive the table, which
  // keeps pointers to them.
  const PlacedProvider cloud(false), local(true);
  // Longer than what is shown: the expected sentence keeps the first 200 of these 1000 bytes.
  const std::string longBody(1000, 'b');
  struct Case {
    std::string what;
    std::exception_ptr error;
    const LLMProvider* provider;
    std::string sentence;
  };
  // A body is quoted only when it reads as a message: plain text, the string under "error", or the
  // "message" inside an error object. An empty body, a web page or JSON cut short leaves just the
  // status number. A full stop is added unless the text already ends a sentence, as "too large!"
  // does. A refused connection means "open Ollama" only for the local provider; for a cloud it is
  // a network problem, as is a local time-out. A PrivateModeError or an unknown exception shows
  // its own text.
  const std::vector<Case> cases = {
      {"401", thrown(ProviderError::badStatus(401, "no")), &cloud, "Anthropic rejected your API key. Check it in Settings."},
      {"403", thrown(ProviderError::badStatus(403, "")), &cloud, "Anthropic rejected your API key. Check it in Settings."},
      {"404", thrown(ProviderError::badStatus(404, "")), &local,
       "Local (Ollama) doesn’t know that model name. Check the model in the header."},
      {"429", thrown(ProviderError::badStatus(429, "")), &cloud, "Anthropic says you’re sending too fast or are out of credit."},
      {"500 with a long body", thrown(ProviderError::badStatus(500, longBody)), &cloud,
       "Anthropic couldn’t answer (error 500): " + std::string(200, 'b') + "."},
      {"418 without a body", thrown(ProviderError::badStatus(418, "")), &cloud, "Anthropic couldn’t answer (error 418)."},
      {"the error text of a JSON body", thrown(ProviderError::badStatus(500, R"({"error":"model runner stopped"})")),
       &local, "Local (Ollama) couldn’t answer (error 500): model runner stopped."},
      {"the message of an error object", thrown(ProviderError::badStatus(400, R"({"type":"error","error":{"type":
       "invalid_request_error","message":"max_tokens is too large!"}})")), &cloud,
       "Anthropic couldn’t answer (error 400): max_tokens is too large!"},
      {"a web page", thrown(ProviderError::badStatus(502, "<html><body>Bad Gateway</body></html>")), &cloud,
       "Anthropic couldn’t answer (error 502)."},
      {"JSON cut short", thrown(ProviderError::badStatus(500, R"({"error":"out of)")), &cloud,
       "Anthropic couldn’t answer (error 500)."},
      {"a reply that cannot be read", thrown(ProviderError::invalidResponse()), &local,
       "Local (Ollama) sent a reply that couldn’t be read."},
      {"no key", thrown(ProviderError::missingAPIKey()), &cloud, "Anthropic needs an API key. Add it in Settings."},
      {"lost mid-reply", thrown(HttpError(HttpError::Case::connectionLost)), &local,
       "The connection to Local (Ollama) was lost while the reply came in."},
      {"too long", thrown(ProviderError::promptTooLong(9000, 4096)), &local, ContextAdvice::promptTooLong("llama3", true)},
      {"refused locally", thrown(HttpError(HttpError::Case::cannotConnect)), &local,
       "Ollama isn’t running. Open the Ollama app and try again."},
      {"refused by a cloud", thrown(HttpError(HttpError::Case::cannotConnect)), &cloud,
       std::string("Network problem: ") + HttpError(HttpError::Case::cannotConnect).what()},
      {"local time-out", thrown(HttpError(HttpError::Case::timedOut)), &local,
       std::string("Network problem: ") + HttpError(HttpError::Case::timedOut).what()},
      {"private", thrown(PrivateModeError::notLoopback("10.0.0.2")), &cloud, PrivateModeError::notLoopback("10.0.0.2").what()},
      {"other", thrown(std::runtime_error("The disk is full.")), &cloud, "The disk is full."},
  };
  // The model name and the flag must agree with those given to ContextAdvice::promptTooLong in the
  // table, or the "too long" row no longer matches.
  for (const Case& c : cases)
    EXPECT_EQ(friendlyError(c.error, *c.provider, "llama3", true), c.sentence) << c.what;
  // The final argument adds the sentence about the kept text. The "lost mid-reply" row leaves it
  // out and expects the same kind of sentence without that ending.
  EXPECT_EQ(friendlyError(thrown(HttpError(HttpError::Case::connectionLost)), cloud, "llama3", false, true),
            "The connection to Anthropic was lost while the reply came in. What arrived is kept.");
}

}  // namespace friendly_error_tests
