#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/EmbeddingProvider.hpp"
#include "Models/ProviderKind.hpp"

namespace sundrelane {

// The rules behind the user's choice of chat model, the names given to local models and the matcher of
// Library pages. Pure functions, any thread.
namespace ModelChoice {

// The Anthropic model used until the user picks one.
inline constexpr std::string_view defaultAnthropicModel = "claude-sonnet-5-5";
// The local embedding model that, once installed, matches Library pages to a chat.
inline constexpr std::string_view localEmbeddingModel = "nomic-embed-text";
// The first progress status of a download, before the server has said anything.
inline constexpr std::string_view startingStatus = "Starting…";

// The chat model for `kind`: the entry of `chosen` under the kind's raw value when there is one (an empty
// text included); otherwise the first of `installed` for the local kind, the default model for Anthropic,
// and the empty text (no model chosen) for the other kinds and for the local kind with nothing installed.
std::string currentModel(ProviderKind kind, const std::map<std::string, std::string>& chosen,
                         const std::vector<std::string>& installed);

// The installed models that can chat, in the order of `installed`: those whose capabilities (model name to
// what the local server says it can do) include "completion", and those whose capabilities are not known,
// so no model is hidden on a guess. An embedding-only model is left out.
std::vector<std::string> chatModels(const std::vector<std::string>& installed,
                                    const std::map<std::string, std::vector<std::string>>& capabilities);

// A label as the user typed it, trimmed of spaces and tabs at both ends; nothing when no character is left
// (the label is then removed).
std::optional<std::string> label(std::string_view typed);

// The sentence for a typed text that is no model name, quoting it as typed:
// "“" + typed + "” doesn’t look like a model name. Examples: qwen3:8b, or hf.co/user/model-GGUF:Q4_K_M."
std::string invalidNameSentence(std::string_view typed);

// Which matcher finds the Library pages for a chat.
struct PageMatcher {
  std::string name;           // as settings show it
  bool usesLocalEmbeddings = false;

  bool operator==(const PageMatcher&) const = default;
};

// "nomic-embed-text (Ollama)" with the local embedding model when a name of `installed` begins with
// "nomic-embed-text" (a tag after it counts); else "Apple built-in" when the on-device embedder exists, else
// "Keywords only", neither with the local embedding model.
PageMatcher pageMatcher(const std::vector<std::string>& installed, bool onDeviceAvailable);

// The embedder of a new page selector: the local server's embedder for "nomic-embed-text" when
// `useLocalEmbeddings`, else the on-device embedder when it exists, else none (keywords only).
std::shared_ptr<const EmbeddingProvider> pageEmbedder(bool useLocalEmbeddings, bool onDeviceAvailable);

}  // namespace ModelChoice
}  // namespace sundrelane
