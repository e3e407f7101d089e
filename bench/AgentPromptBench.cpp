// The decision prompt of an agent run's last step: twelve steps, eleven earlier results of 6,000 characters
// each (the most a result may keep), and the background of a chat of 400 messages cut to 12,000
// characters. The prompt is built once per step while the user waits for the next decision, so it must stay
// far below the model's own answer time; the background walk must not grow with the length of the chat.
//
// Target: under 2 ms for the last step's prompt; the 400-message chat no slower than 10 times the 40-message one.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Agent/AgentRunner.hpp"
#include "BenchText.hpp"

namespace {

using namespace sundrelane;

Conversation chatOf(std::size_t messages) {
  std::mt19937 random(7);
  Conversation chat = Conversation::started(false, false);
  for (std::size_t i = 0; i < messages; ++i)
    chat.messages.push_back({i % 2 ? Role::assistant : Role::user, bench_text::sentence(random, 600), {}, {}});
  return chat;
}

std::vector<std::string> eleventhStepHistory(std::string_view nonce) {
  std::mt19937 random(11);
  std::vector<std::string> history;
  for (int step = 1; step <= 11; ++step)
    history.push_back(std::to_string(step) + ". read_page page: Home/notes/page-" + std::to_string(step) +
                      "\n   Result:\n<untrusted-" + std::string(nonce) + ">\n" +
                      bench_text::sentence(random, 6000) + "\n</untrusted-" + std::string(nonce) + ">");
  return history;
}

void BM_DecisionPromptAtStepTwelve(benchmark::State& state) {
  const AgentRunner runner{nullptr, "m", nullptr, AgentLimits(), std::nullopt};
  const Conversation chat = chatOf(static_cast<std::size_t>(state.range(0)));
  const std::string nonce = "ABCDEF123456";
  const std::vector<std::string> history = eleventhStepHistory(nonce);
  const std::vector<std::string> plan{"Search the wiki.", "Read the pages.", "Propose a change."};
  for (auto _ : state) {
    auto messages = runner.decisionPrompt("Sort out my garden notes", chat, plan, history, nonce);
    benchmark::DoNotOptimize(messages);
  }
}
BENCHMARK(BM_DecisionPromptAtStepTwelve)->ArgName("messages")->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
