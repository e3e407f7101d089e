/*
 * Settles which chat model runs, which installed models are offered for chatting, how a typed
 * label is kept and how Library pages are matched. The functions work from their arguments alone
 * and share no state. pageMatcher and pageEmbedder belong together: the flag of the first has the
 * meaning of useLocalEmbeddings in the second, and both prefer the local model, then the on-device
 * embedder, then keywords.
 */
#include "Models/ModelChoice.hpp"

#include <algorithm>

#include "Models/AppleEmbeddingProvider.hpp"
#include "Models/OpenAICompatibleEmbedder.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::ModelChoice {

std::string currentModel(ProviderKind kind, const std::map<std::string, std::string>& chosen,
                         const std::vector<std::string>& installed) {
  if (const auto found = chosen.find(std::string(rawValue(kind))); found != chosen.end()) return found->second;
  switch (kind) {
    case ProviderKind::ollama: return installed.empty() ? std::string() : installed.front();
    case ProviderKind::anthropic: return std::string(defaultAnthropicModel);
    case ProviderKind::openai:
    // These kinds have no default; they leave the switch for the empty text below.
    case ProviderKind::openrouter: break;
  }
  return {};
}

std::vector<std::string> chatModels(const std::vector<std::string>& installed,
                                    const std::map<std::string, std::vector<std::string>>& capabilities) {
  std::vector<std::string> chatting;
  for (const std::string& name : installed) {
    const auto known = capabilities.find(name);
    // The unknown case must be tested first: the search on the right dereferences `known`, which
    // is not allowed for the end iterator.
    if (known == capabilities.end() ||
        std::find(known->second.begin(), known->second.end(), "completion") != known->second.end())
      chatting.push_back(name);
  }
  return chatting;
}

std::optional<std::string> label(std::string_view typed) {
  std::string trimmed = Text::trimWhitespace(typed);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

std::string invalidNameSentence(std::string_view typed) {
  return "“" + std::string(typed) +
         "” doesn’t look like a model name. Examples: qwen3:8b, or hf.co/user/model-GGUF:Q4_K_M.";
}

PageMatcher pageMatcher(const std::vector<std::string>& installed, bool onDeviceAvailable) {
  // A prefix test, so "nomic-embed-text:latest" counts, and so does any longer name with the same
  // beginning.
  const bool local = std::any_of(installed.begin(), installed.end(),
                                 [](const std::string& name) { return name.starts_with(localEmbeddingModel); });
  if (local) return {"nomic-embed-text (Ollama)", true};
  return {onDeviceAvailable ? "Apple built-in" : "Keywords only", false};
}

std::shared_ptr<const EmbeddingProvider> pageEmbedder(bool useLocalEmbeddings, bool onDeviceAvailable) {
  if (useLocalEmbeddings)
    return std::make_shared<OpenAICompatibleEmbedder>(OpenAICompatibleEmbedder::ollama(std::string(localEmbeddingModel)));
  if (onDeviceAvailable) return std::make_shared<AppleEmbeddingProvider>();
  return nullptr;
}

}  // namespace sundrelane::ModelChoice
