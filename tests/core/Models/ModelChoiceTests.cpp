/*
 * Checks the choices behind the model settings: which model a provider kind uses, which installed
 * models are offered for chat, how labels and bad names are worded, and how pages are matched.
 * Each test passes plain values to static ModelChoice functions and compares the result, so no
 * server takes part. The last two tests belong together: pageMatcher picks the way of matching,
 * and pageEmbedder builds the embedder for it, or none.
 */
#include <gtest/gtest.h>

#include "Models/ModelChoice.hpp"
#include "Models/OpenAICompatibleEmbedder.hpp"

namespace model_choice_tests {

using namespace sundrelane;

// A stored entry is found by the kind's own text and returned as it is, even empty or with a
// leading space. Without one, Ollama falls back to the first installed model, here qwen3:8b, or to
// empty text when none is installed; the other kinds ignore that list.
TEST(ModelChoice, CurrentModelIsTheStoredOneElseTheKindsDefault) {
  const std::vector<std::string> installed{"qwen3:8b", "llama3.2:3b"};
  struct Case {
    ProviderKind kind;
    std::map<std::string, std::string> chosen;
    std::vector<std::string> installed;
    std::string expected;
  };
  const Case cases[] = {
      {ProviderKind::anthropic, {}, installed, "claude-sonnet-5-5"},
      {ProviderKind::openai, {}, installed, ""},
      {ProviderKind::openrouter, {}, installed, ""},
      {ProviderKind::ollama, {}, installed, "qwen3:8b"},
      {ProviderKind::ollama, {}, {}, ""},
      // A model stored for another kind changes nothing; a stored empty text stays empty.
      {ProviderKind::anthropic, {{"openai", "gpt-5"}}, installed, "claude-sonnet-5-5"},
      {ProviderKind::anthropic, {{"anthropic", ""}}, installed, ""},
      {ProviderKind::ollama, {{"ollama", " llama3.2:3b"}}, installed, " llama3.2:3b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ModelChoice::currentModel(c.kind, c.chosen, c.installed), c.expected) << rawValue(c.kind);
}

TEST(ModelChoice, ChatModelsLeaveOutOnlyModelsKnownNotToChat) {
  const std::vector<std::string> installed{"all-minilm", "llama3.2:3b", "nomic-embed-text:latest", "old:7b", "qwen3:8b"};
  const std::map<std::string, std::vector<std::string>> capabilities{
      {"all-minilm", {"embedding"}},
      {"llama3.2:3b", {"completion", "tools"}},
      {"nomic-embed-text:latest", {"embedding"}},
      {"qwen3:8b", {"completion", "thinking"}},
      {"vision-only", {"vision"}},  // not installed: never offered
  };
  // "old:7b" has no capabilities known, so it stays offered.
  EXPECT_EQ(ModelChoice::chatModels(installed, capabilities),
            (std::vector<std::string>{"llama3.2:3b", "old:7b", "qwen3:8b"}));
  // With nothing known about the models, none is dropped and the order stays as given.
  EXPECT_EQ(ModelChoice::chatModels(installed, {}), installed);
  EXPECT_TRUE(ModelChoice::chatModels({}, capabilities).empty());
}

TEST(ModelChoice, LabelsAreTrimmedOfSpacesAndTabsAndBlankOnesRemoved) {
  EXPECT_EQ(ModelChoice::label("  Writer\t"), "Writer");
  EXPECT_EQ(ModelChoice::label("My model"), "My model");
  EXPECT_EQ(ModelChoice::label(" \t "), std::nullopt);
  EXPECT_EQ(ModelChoice::label(""), std::nullopt);
}

TEST(ModelChoice, InvalidNameSentenceQuotesTheTextAsTyped) {
  EXPECT_EQ(ModelChoice::invalidNameSentence(" ../x "),
            "“ ../x ” doesn’t look like a model name. Examples: qwen3:8b, or hf.co/user/model-GGUF:Q4_K_M.");
}

// The tag after the colon is optional, but the name must match from its start. An installed model
// wins even when the second argument offers the built-in matcher.
TEST(ModelChoice, PageMatcherUsesTheLocalEmbeddingModelOnceAnyTagOfItIsInstalled) {
  using M = ModelChoice::PageMatcher;
  EXPECT_EQ(ModelChoice::pageMatcher({"qwen3:8b", "nomic-embed-text:latest"}, false),
            (M{"nomic-embed-text (Ollama)", true}));
  EXPECT_EQ(ModelChoice::pageMatcher({"nomic-embed-text"}, true), (M{"nomic-embed-text (Ollama)", true}));
  EXPECT_EQ(ModelChoice::pageMatcher({"my-nomic-embed-text"}, false), (M{"Keywords only", false}));
  EXPECT_EQ(ModelChoice::pageMatcher({}, true), (M{"Apple built-in", false}));
  EXPECT_EQ(ModelChoice::pageMatcher({}, false), (M{"Keywords only", false}));
}

TEST(ModelChoice, PageEmbedderFollowsTheMatcher) {
  const auto local = ModelChoice::pageEmbedder(true, false);
  // Ends the test on null, as the next lines dereference the pointer.
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->id(), "ollama-embed");
  EXPECT_TRUE(local->isLocal());
  const auto onDevice = ModelChoice::pageEmbedder(false, true);
  ASSERT_NE(onDevice, nullptr);
  EXPECT_EQ(onDevice->id(), "apple-nl-sentence");
  EXPECT_EQ(ModelChoice::pageEmbedder(false, false), nullptr);
}

}  // namespace model_choice_tests
