#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Agent/AgentCall.hpp"
#include "Agent/AgentEnvironment.hpp"
#include "Agent/AgentEvent.hpp"
#include "Agent/AgentLimits.hpp"
#include "Models/LLMProvider.hpp"
#include "Records/Conversation.hpp"
#include "Retrieval/OutboundPrivacy.hpp"

namespace sundrelane {

// Drives one agent run for one conversation: first a plan of one to six steps for the user to see, then,
// on the user's go-ahead, the step loop that asks the model for one decision at a time and runs the chosen
// tools through the application's environment, within the run's limits. Every request uses temperature 0.
// Outside text (the conversation, tool results) goes into prompts between untrusted markers named by a
// fresh 12-character nonce. For a model that is not local, every request is masked by `privacy` and the
// pieces taken from the answer get the details put back; nothing goes to such a model while the hide list
// could not be read, and nothing of a Private chat goes to it at all.
//
// A value built for one run. `plan` and `run` block on the model; call them off the UI thread.
struct AgentRunner {
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Restore = std::function<std::string(std::string_view)>;
  // The sentence of a failure that ends a run: the error's own sentence for our errors.
  using Describe = std::function<std::string(const std::exception_ptr&)>;

  std::shared_ptr<const LLMProvider> provider;
  std::string model;
  std::shared_ptr<const OutboundPrivacy> privacy;  // used only for a provider that is not local
  AgentLimits limits;
  std::optional<std::string> reasoningEffort;  // put unchanged into every request
  Clock clock = [] { return std::chrono::steady_clock::now(); };
  Describe describe = sentenceOf;

  // One to six plan steps, each a non-empty trimmed sentence. Throws AgentError (privateChatNeedsLocalModel,
  // hideListUnreadable, noUsableResponse) and, unchanged, what the provider's verifyPrivate and complete
  // throw (a stop request on `stop` ends the request with its cancellation error).
  std::vector<std::string> plan(const std::string& goal, const Conversation& conversation,
                                std::stop_token stop = {}) const;

  // The step loop. Reports every stage to `onEvent` in order and ends with exactly one of Finished, Stopped
  // and Problem, after which nothing is reported. Returns the final answer, or nothing when the run ended
  // in any other way; never throws (an exception thrown by `approve` or `onEvent` aside).
  // `approve` is asked, with the approval sentence, before each changing step and returns the user's
  // answer; `environment` runs the tools. All three are called on the calling thread, one at a time.
  // `stop` is checked at the top of every step, after an approval is announced and inside every model
  // request; a running tool is not interrupted by the loop.
  std::optional<std::string> run(const std::string& goal, const Conversation& conversation,
                                 const std::vector<std::string>& plan, AgentEnvironment& environment,
                                 const std::function<bool(const std::string& sentence)>& approve,
                                 const std::function<void(const AgentEvent& event)>& onEvent,
                                 std::stop_token stop = {}) const;

  // -- The pieces of a run, pure, for the tests and the benchmark --

  // A fresh nonce: the first 12 hexadecimal digits of a random identifier. Throws Crypto::CryptoError only
  // when the system's random source fails.
  static std::string makeNonce();

  // The background text of `conversation`: its newest messages that fit in `limit` characters together,
  // oldest first, each as "assistant: " or "user: ", its content and two line breaks; system messages are
  // left out, and so is every message older than the first one that does not fit. Walks no more character
  // boundaries than the limit needs.
  static std::string transcript(const Conversation& conversation, std::size_t limit);

  // The system and user messages of the plan request under `nonce`.
  std::vector<ChatMessage> planPrompt(const std::string& goal, const Conversation& conversation,
                                      std::string_view nonce) const;
  // The steps of a plan answer, restored, trimmed, without empty ones, at most six. Throws
  // AgentError(noUsableResponse) when there is no {"plan": [texts]} object or no step is left.
  static std::vector<std::string> readPlan(std::string_view answer, const Restore& restore);

  // The system and user messages of the decision request under `nonce`; `history` holds the step entries.
  std::vector<ChatMessage> decisionPrompt(const std::string& goal, const Conversation& conversation,
                                          const std::vector<std::string>& plan,
                                          const std::vector<std::string>& history, std::string_view nonce) const;
  // The decision in a model's answer (complete reasoning spans removed first, then the text from the first
  // "{" to the last "}"): a non-empty text "final" wins; otherwise "tool" must name one of the seven tools,
  // "args" gives text values restored, numbers as decimal text, true and false as "1" and "0" (other
  // values, and numbers too large for a double, are dropped with their key), and "why" a restored text or the empty text. Throws
  // AgentError(noUsableResponse) for anything else.
  static AgentDecision readDecision(std::string_view answer, const Restore& restore);

  // The arguments sorted by key, each as key, ": " and the first 120 characters of the value, joined with
  // "; ".
  static std::string summary(const AgentArgs& args);

  // The sentence of a failure: what() of a std::exception (the application passes its own mapping, which
  // words the errors of other libraries for the user), a generic sentence for anything else.
  static std::string sentenceOf(const std::exception_ptr& error);

 private:
  void checkPrivacy(const Conversation& conversation, std::stop_token stop) const;
  // The answer to one request, and the way back for details masked on the way out.
  std::pair<std::string, Restore> ask(std::vector<ChatMessage> messages, int maxTokens, std::stop_token stop) const;
};

}  // namespace sundrelane
